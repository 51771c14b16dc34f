#pragma once

#include <QString>

// The SHA-256 of a file, read piece by piece (a backup may be larger than the memory).
namespace filehash {

// Lower-case hex; empty when the file cannot be read (problem then says why, in French). Run in
// a thread of its own, it also gives up, empty, once that thread is asked to stop
// (QThread::requestInterruption).
QString sha256Of(const QString& path, QString* problem = nullptr);
// The same in a thread of its own, while the calling thread's event loop turns: the window
// keeps answering while a large backup is read.
QString sha256Meanwhile(const QString& path, QString* problem = nullptr);

} // namespace filehash
