#include "platform/devicesync.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

bool flushToDevice(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

void startFlushingRange(QFile& file, qint64 offset, qint64 length) {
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
    bool pastCache = false;
    QString error;
};

DeviceReader::DeviceReader(const QString& path) : m_state(std::make_unique<State>()) {
    const QByteArray name = QFile::encodeName(path);
#if defined(O_DIRECT)
    // Past the cache: every byte comes from the device, and none is copied through the cache.
    m_state->descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    m_state->pastCache = m_state->descriptor >= 0;
#endif
    // A file system that refuses it (some network and memory ones): through the cache.
    if (m_state->descriptor < 0)
        m_state->descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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
    if (!m_state->pastCache) {
#if defined(__linux__)
        if (::sync_file_range(descriptor, offset, length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
            ::fdatasync(descriptor) != 0) {
#else
        if (::fsync(descriptor) != 0) {
#endif
            m_state->error = qt_error_string(errno);
            return -1;
        }
#if defined(POSIX_FADV_DONTNEED)
        ::posix_fadvise(descriptor, offset, length, POSIX_FADV_DONTNEED);
#endif
    }
    // Past the cache, whole blocks only: the last one ends short at the end of the file.
    const qint64 asked = m_state->pastCache ? (length + DeviceBlock - 1) / DeviceBlock * DeviceBlock : length;
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(descriptor, data + done, size_t(asked - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
#if defined(O_DIRECT)
        // A file system that opens past the cache but refuses to read so: through the cache.
        if (got < 0 && errno == EINVAL && m_state->pastCache && done == 0) {
            const int flags = ::fcntl(descriptor, F_GETFL);
            if (flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_DIRECT) == 0) {
                m_state->pastCache = false;
                return read(offset, length, data);
            }
        }
#endif
        if (got < 0) {
            m_state->error = qt_error_string(errno);
            return -1;
        }
        if (got == 0 || (m_state->pastCache && got % DeviceBlock != 0))
            return std::min(done + got, length);
        done += got;
    }
    return std::min(done, length);
}

bool flushFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}

} // namespace platform
