// The file dialogs speak French whatever the session's language: Qt's own French translation
// under the program's catalogue, and French sizes and dates in the file list.

#include "app/i18n/lclcatalogue.h"
#include "app/i18n/toolkitfrench.h"
#include "app/i18n/translateunit.h"
#include "window/frenchfilelist.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestToolkitFrench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(UseToolkitFrench());
        RegisterLclFrenchCatalogue();
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("lclstrconsts"), QStringLiteral("fr")));
    }

    void textsComeFromTheCatalogueThenFromQt_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("french");
        // The program's own wording wins where it has one.
        QTest::newRow("program's catalogue") << "QFileSystemModel"
                                             << "Date Modified"
                                             << "Modifié le";
        // Where it has none, Qt's French is used rather than English.
        QTest::newRow("Qt's translation") << "QFileSystemModel"
                                          << "Invalid filename"
                                          << "Nom de fichier invalide";
    }
    void textsComeFromTheCatalogueThenFromQt() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, french);
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), french);
    }

    // The sizes and dates of the file list, in a session started in English (LANG=C.UTF-8).
    void fileListInFrench() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("famille.fbk")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024 * 1024, 'x'));
        file.close();
        QFileDialog dialog;
        ShowFileListInFrench(dialog);
        dialog.setDirectory(dir.path());
        dialog.show();
        auto* files = dialog.findChild<QFileSystemModel*>();
        auto* view = dialog.findChild<QTreeView*>();
        QVERIFY(files && view);
        // What the list shows: the file model, or what stands between it and the list.
        QAbstractItemModel* shown = view->model();
        const auto rowOf = [&] {
            const QModelIndex source = files->index(file.fileName());
            auto* proxy = qobject_cast<QAbstractProxyModel*>(shown);
            return proxy ? proxy->mapFromSource(source) : source;
        };
        QTRY_VERIFY(rowOf().isValid() && files->size(files->index(file.fileName())) > 0);
        const QModelIndex row = rowOf();
        const QString size = shown->data(row.siblingAtColumn(1)).toString();
        QVERIFY2(size.contains(QStringLiteral("Mio")), qPrintable(size));
        const QString date = shown->data(row.siblingAtColumn(3)).toString();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")).match(date).hasMatch(),
            qPrintable(date));
        dialog.reject();
    }
};

int main(int argc, char* argv[]) {
    // A session in English, as a bare system or a service account has.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LC_TIME");
    qunsetenv("LANGUAGE");
    QApplication application(argc, argv);
    TestToolkitFrench test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toolkitfrench.moc"
