#pragma once

#include <QString>

#include <memory>

// The SHA-256 of a file, read piece by piece (a backup may be larger than the memory).
namespace filehash {

// A SHA-256 fed piece by piece, for bytes that arrive in pieces (a copy read back while the
// rest of it is still being written).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* bytes, qint64 size);
    // Lower-case hex of everything added; empty when the hash could not be computed.
    QString hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Lower-case hex; empty when the file cannot be read (problem then says why, in French). Run in
// a thread of its own, it also gives up, empty, once that thread is asked to stop
// (QThread::requestInterruption).
QString sha256Of(const QString& path, QString* problem = nullptr);
// The same in a thread of its own, while the calling thread's event loop turns: the window
// keeps answering while a large backup is read.
QString sha256Meanwhile(const QString& path, QString* problem = nullptr);

} // namespace filehash
