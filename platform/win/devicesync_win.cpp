#include "platform/devicesync.h"

#include <QFile>

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace platform {

bool flushToDevice(QFile& file) {
    // _commit flushes the handle's buffers to the device (FlushFileBuffers).
    return file.flush() && ::_commit(file.handle()) == 0;
}

void startFlushingRange(QFile&, qint64, qint64) {
    // No way to start a range's writing without waiting for it here.
}

struct DeviceReader::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
};

DeviceReader::DeviceReader(const QString& path) : m_state(std::make_unique<State>()) {
    // Without the system's buffering: every byte comes from the device.
    const std::wstring name = path.toStdWString();
    m_state->handle =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_state->handle == INVALID_HANDLE_VALUE)
        m_state->error = ::GetLastError();
}

DeviceReader::~DeviceReader() {
    if (m_state->handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_state->handle);
}

bool DeviceReader::isOpen() const {
    return m_state->handle != INVALID_HANDLE_VALUE;
}

QString DeviceReader::errorString() const {
    return qt_error_string(int(m_state->error));
}

qint64 DeviceReader::read(qint64 offset, qint64 length, char* data) {
    // Whole blocks only: the last one ends short at the end of the file.
    const qint64 asked = (length + DeviceBlock - 1) / DeviceBlock * DeviceBlock;
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED at = {};
        at.Offset = DWORD(quint64(offset + done) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(offset + done) >> 32);
        DWORD got = 0;
        if (!::ReadFile(m_state->handle, data + done, DWORD(asked - done), &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            m_state->error = ::GetLastError();
            return -1;
        }
        if (got == 0 || got % DeviceBlock != 0)
            return std::min(done + qint64(got), length);
        done += got;
    }
    return std::min(done, length);
}

bool flushFolder(const QString&) {
    // A rename is written with the volume's metadata; nothing to ask for.
    return true;
}

} // namespace platform
