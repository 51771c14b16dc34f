#pragma once

#include <QString>

#include <memory>

class QFile;

// Getting written bytes onto the device itself rather than into the system's cache: a copy on a
// USB disk that is pulled out right after must already be there, and a copy read back to prove
// it must be read from the disk, not from the memory that wrote it.
namespace platform {

// Waits until the file's written bytes are on the device. False when the device refused.
bool flushToDevice(QFile& file);

// Starts sending the written bytes of [offset, offset + length) to the device, without waiting:
// the device is kept busy while the next piece is prepared.
void startFlushingRange(QFile& file, qint64 offset, qint64 length);

// Reads a file back from the device, to prove what the device holds: each range is first flushed
// to the device and its cached pages dropped (a hint where the system keeps none: Windows reads
// without its buffering instead), then read. Reads go into memory aligned on DeviceBlock, at
// offsets that are multiples of it.
class DeviceReader {
public:
    static constexpr qint64 DeviceBlock = 4096;

    explicit DeviceReader(const QString& path);
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    bool isOpen() const;
    QString errorString() const;
    // Reads [offset, offset + length) into data, which holds length rounded up to DeviceBlock.
    // Answers the bytes read (fewer only at the end of the file), -1 when the device refused.
    qint64 read(qint64 offset, qint64 length, char* data);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Waits until a rename in folder is on the device (POSIX: the folder's own entry list). True
// where the system has no such step.
bool flushFolder(const QString& folder);

} // namespace platform
