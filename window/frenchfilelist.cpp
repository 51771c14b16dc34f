/*
 * Gives a Qt file dialog French texts for file sizes and dates. A proxy placed over the dialog's
 * own file system model rewrites the displayed text of those two columns and passes the rest
 * through.
 */
#include "window/frenchfilelist.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

class FrenchFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Other roles keep the base answer, and so does a source that is not a QFileSystemModel,
        // or none yet.
        if (role != Qt::DisplayRole || !files ||
            (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        // The file system model understands only its own indexes, so the proxy's index is
        // translated before asking it for a date or size.
        const QModelIndex source = mapToSource(index);
        const QLocale french(QLocale::French, QLocale::France);
        if (index.column() == DateColumn)
            return french.toString(files->lastModified(source), QLocale::ShortFormat);
        // A folder has no size of its own to show.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return french.formattedDataSize(files->size(source));
    }
};

} // namespace

void ShowFileListInFrench(QFileDialog& dialog) {
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new FrenchFileList(&dialog));
}
