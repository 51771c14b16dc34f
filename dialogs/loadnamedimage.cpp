#include "dialogs/loadnamedimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

// The first file of the picture that exists and loads, at the given scale (1 or 2). An image,
// not a pixmap: it may be decoded off the window's thread.
QImage loadFirstUsableImage(const QString& folder, const QString& name, int scale) {
    static const char* const extensions[] = {".png", ".xpm", ".bmp"};
    const QString base = scale == 1 ? name : name + QStringLiteral("@%1x").arg(scale);
    for (const char* extension : extensions) {
        const QString path = QDir(folder).filePath(base + QLatin1String(extension));
        if (!QFileInfo(path).isFile())
            continue;
        QImage loaded;
        if (loaded.load(path)) {
            loaded.setDevicePixelRatio(scale);
            return loaded;
        }
    }
    return QImage();
}

QPixmap loadFirstUsable(const QString& folder, const QString& name, int scale) {
    return QPixmap::fromImage(loadFirstUsableImage(folder, name, scale));
}

} // namespace

QString PicturesFolderOf(const QString& programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("Images"));
    if (QFileInfo(beside).isDir())
        return beside;
    // Relative to the program rather than a path fixed at build time, so that an installed tree
    // still finds its pictures once moved or unpacked elsewhere.
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(GARDEBASE_PICTURES_FROM_PROGRAM)));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

QString PicturesFolder() {
    static const QString folder = PicturesFolderOf(QCoreApplication::applicationDirPath());
    return folder;
}

void LoadImageFromFolder(QPixmap& picture, const QString& folder, const QString& name,
                         qreal devicePixelRatio) {
    picture = QPixmap();
    if (name.isEmpty())
        return;
    if (devicePixelRatio > 1.0)
        picture = loadFirstUsable(folder, name, 2);
    if (picture.isNull())
        picture = loadFirstUsable(folder, name, 1);
}

void LoadIconFromFolder(QIcon& picture, const QString& folder, const QString& name) {
    picture = QIcon();
    if (name.isEmpty())
        return;
    for (const int scale : {1, 2}) {
        const QPixmap drawing = loadFirstUsable(folder, name, scale);
        if (!drawing.isNull())
            picture.addPixmap(drawing);
    }
}

void LoadNamedImage(QPixmap& picture, const QString& name) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    LoadImageFromFolder(picture, PicturesFolder(), name, ratio);
}

void LoadNamedImage(QIcon& picture, const QString& name) {
    LoadIconFromFolder(picture, PicturesFolder(), name);
}

QList<QImage> ProgramIconDrawings() {
    // 16 to 256 pixels, not the sharp drawing of 512: the X window system is sent every size
    // at the window's first showing.
    QList<QImage> drawings{loadFirstUsableImage(PicturesFolder(), QStringLiteral("gardebase"), 1)};
    for (const int size : {16, 24, 32, 48, 64, 128})
        drawings.append(loadFirstUsableImage(PicturesFolder(), QStringLiteral("gardebase-%1").arg(size), 1));
    drawings.removeIf([](const QImage& drawing) { return drawing.isNull(); });
    return drawings;
}

QIcon IconOfDrawings(const QList<QImage>& drawings) {
    QIcon icon;
    for (const QImage& drawing : drawings)
        icon.addPixmap(QPixmap::fromImage(drawing));
    return icon;
}

QIcon ProgramIcon() {
    return IconOfDrawings(ProgramIconDrawings());
}
