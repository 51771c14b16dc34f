#pragma once

#include <QString>

class QFile;

// Getting written bytes onto the device itself rather than into the system's cache: a copy on a
// USB disk that is pulled out right after must already be there, and a copy read back to prove
// it must be read from the disk, not from the memory that wrote it.
namespace platform {

// Waits until the file's written bytes are on the device. False when the device refused.
bool flushToDevice(QFile& file);

// Asks the system to forget the file's pages it holds, so that the next read comes from the
// device. A hint: where it is not followed, the read still compares the bytes.
void forgetCachedPages(QFile& file);

// Waits until a rename in folder is on the device (POSIX: the folder's own entry list). True
// where the system has no such step.
bool flushFolder(const QString& folder);

} // namespace platform
