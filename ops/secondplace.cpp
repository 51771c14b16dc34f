/*
 * Ties a backup folder to the volume it sits on, then finds that folder again among the volumes
 * mounted later. placeFor records the volume's id, label and root beside the folder; find compares
 * those with the mounted list it is given and returns either a folder to write to or a French
 * reason. Nothing is kept between calls, and no folder is created here.
 */
#include "ops/secondplace.h"

#include <QDir>
#include <QFileInfo>

namespace secondplace {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool isFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir();
}

QString notThere(const Place& place) {
    if (!place.volumeName.isEmpty())
        return QStringLiteral("le disque « %1 » n'est pas branché").arg(place.volumeName);
    return QStringLiteral("le dossier %1 n'est pas accessible (disque débranché ou partage absent ?)")
        .arg(shown(place.folder));
}

} // namespace

Place placeFor(const QString& folder) {
    Place place;
    // Made absolute and cleaned because find later takes this path relative to volumeRoot.
    place.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const platform::Volume volume = platform::volumeOf(place.folder);
    place.volumeId = volume.id;
    place.volumeName = volume.name;
    place.volumeRoot = volume.root;
    return place;
}

QString shownPlace(const Place& place) {
    return place.volumeName.isEmpty() ? QStringLiteral("le dossier %1").arg(shown(place.folder))
                                      : QStringLiteral("le disque « %1 »").arg(place.volumeName);
}

Found find(const Place& place, const QList<platform::Volume>& mounted) {
    const QString named = shownPlace(place);
    // Without an id no disk can be recognised, so an existing folder at the remembered path is
    // enough.
    if (place.volumeId.isEmpty()) {
        if (isFolder(place.folder))
            return {place.folder, QString()};
        return {QString(), notThere(place)};
    }
    // The folder inside its disk, to find it where the disk is mounted now.
    const QString inside = QDir(place.volumeRoot).relativeFilePath(place.folder);
    const platform::Volume* here = nullptr;
    for (const platform::Volume& volume : mounted) {
        if (volume.id == place.volumeId) {
            here = &volume;
            break;
        }
    }
    if (here) {
        // With root /media/a and folder /media/a/copies, inside is "copies"; the disk now at
        // /mnt/b gives /mnt/b/copies.
        const QString folder = QDir::cleanPath(QDir(here->root).filePath(inside));
        if (isFolder(folder))
            return {folder, QString()};
        return {QString(),
                QStringLiteral("%1 est branché, mais le dossier %2 n'y est plus").arg(named, shown(folder))};
    }
    // Another disk where this one was: never written to without the user's word.
    for (const platform::Volume& volume : mounted) {
        // An empty remembered root, or "/", skips this message and falls through to notThere;
        // nothing is written either way.
        if (!place.volumeRoot.isEmpty() && volume.root == place.volumeRoot &&
            volume.root != QLatin1String("/"))
            return {QString(),
                    QStringLiteral("un autre disque que « %1 » est branché à sa place (%2) : rien n'y "
                                   "est écrit")
                        .arg(place.volumeName.isEmpty() ? shown(place.volumeRoot) : place.volumeName,
                             shown(volume.root))};
    }
    return {QString(), notThere(place)};
}

} // namespace secondplace
