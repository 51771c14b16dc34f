/*
 * Pushes written data out to the storage device, and reads a file back after asking the system to
 * drop its cached pages. DeviceReader opens its own descriptor and keeps it, with the latest error
 * text, in State until it is destroyed. Each read flushes the range, drops its pages and then
 * reads it, in that order.
 */
#include "platform/devicesync.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>


namespace platform {

bool flushToDevice(QFile& file) {
    // QFile's own buffer must reach the kernel first, since fsync knows only what the kernel
    // holds.
    return file.flush() && ::fsync(file.handle()) == 0;
}

void startFlushingRange(QFile& file, qint64 offset, qint64 length) {
    // Only starts the writing, on Linux, and reports nothing; flushToDevice is still needed to
    // know the data has arrived.
    if (!file.flush())
        return;
#if defined(__linux__)
    ::sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
}

struct DeviceReader::State {
    int descriptor = -1;
    QString error;
};

DeviceReader::DeviceReader(const QString& path) : m_state(std::make_unique<State>()) {
    // Through the cache, each range flushed and its pages dropped before it is read: the
    // system's read-ahead keeps the device busy. Reads past the cache (O_DIRECT) wait one at a
    // time and made a copy of 1 GB a third slower here.
    m_state->descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_state->descriptor < 0)
        m_state->error = qt_error_string(errno);
}

DeviceReader::~DeviceReader() {
    if (m_state->descriptor >= 0)
        ::close(m_state->descriptor);
}

bool DeviceReader::isOpen() const {
    return m_state->descriptor >= 0;
}

QString DeviceReader::errorString() const {
    return m_state->error;
}

qint64 DeviceReader::read(qint64 offset, qint64 length, char* data) {
    const int descriptor = m_state->descriptor;
#if defined(__linux__)
    // Pages not yet written cannot be dropped from the cache, so the range is written and waited
    // for first. Where sync_file_range fails, fdatasync flushes the whole file instead.
    const bool flushed = ::sync_file_range(descriptor, offset, length,
                                           SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                               SYNC_FILE_RANGE_WAIT_AFTER) == 0 ||
                         ::fdatasync(descriptor) == 0;
#else
    const bool flushed = ::fsync(descriptor) == 0;
#endif
    if (!flushed) {
        m_state->error = qt_error_string(errno);
        return -1;
    }
#if defined(POSIX_FADV_DONTNEED)
    ::posix_fadvise(descriptor, offset, length, POSIX_FADV_DONTNEED);
#endif
    qint64 done = 0;
    while (done < length) {
        // pread may return less than asked: with 60 of 100 bytes read, the next turn asks for 40
        // at offset + 60.
        const ssize_t got = ::pread(descriptor, data + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_state->error = qt_error_string(errno);
            return -1;
        }
        // End of file: the caller gets a count below length, or 0, and no error.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool flushFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    // Syncing the folder itself makes its entries durable, such as a file just created or renamed.
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}

} // namespace platform
