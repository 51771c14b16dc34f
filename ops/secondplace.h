#pragma once

#include "ops/datedcopies.h"
#include "platform/volumeidentity.h"

#include <QList>
#include <QString>

// The second place: a folder off this computer's disk (a USB disk, a network share, a folder a
// cloud client synchronises) that receives a proven copy of every good backup, so that a dead
// disk or a stolen computer does not take the family tree with it.
//
// The place is remembered with the disk it is on: another disk mounted at the same path is
// never written to, and the same disk mounted elsewhere (another drive letter on Windows, another
// mount point) is found again.
namespace secondplace {

struct Place {
    QString folder;     // as the user chose it
    QString volumeId;   // the disk it is on; empty: not known, the folder alone decides
    QString volumeName; // that disk's label when chosen, for the messages
    QString volumeRoot; // where that disk was mounted when chosen
    datedcopies::Keeping keep;

    bool wanted() const { return !folder.isEmpty(); }
};

// The place for folder, with the disk it is on now.
Place placeFor(const QString& folder);

// "le disque « SAUVEGARDES »", or "le dossier /mnt/partage" when the disk has no name.
QString shownPlace(const Place& place);

struct Found {
    QString folder; // where to write; empty when not
    QString reason; // why not, in French ("le disque « SAUVEGARDES » n'est pas branché")
};

// Where the place is now among the mounted volumes: its folder when its disk is there, the same
// folder of that disk mounted elsewhere, or why nothing is written.
Found find(const Place& place, const QList<platform::Volume>& mounted);

} // namespace secondplace
