#pragma once

#include <QList>
#include <QString>

// Which disk a folder is on, as the system tells disks apart: so that a place remembered on a
// USB disk is written to only when that same disk is there, wherever it is mounted now.
namespace platform {

struct Volume {
    QString root; // where it is mounted ("/media/marie/SAUVEGARDES", "E:/")
    QString name; // its label, as the system shows it; may be empty
    QString id;   // the same for the same volume whenever and wherever it is mounted; empty: unknown
};

// The volume that holds path (an existing file or folder); an empty root when none.
Volume volumeOf(const QString& path);

// Every volume mounted now.
QList<Volume> mountedVolumes();

} // namespace platform
