#include "ops/provencopy.h"

#include "ops/filehash.h"
#include "platform/devicesync.h"
#include "platform/filesystempath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace provencopy {

namespace {

// Large pieces: fewer waits for the device, and the read back follows one piece behind.
constexpr qint64 PieceSize = 8 * 1024 * 1024;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a write into folder failed, in French for what the user can act on.
QString writeFailure(const QString& folder, const QFile& file, qint64 stillToWrite) {
    const QStorageInfo place(folder);
    if (place.isValid() && place.isReadOnly())
        return QStringLiteral("l'emplacement %1 est en lecture seule").arg(shown(folder));
    if (place.isValid() && place.bytesAvailable() < stillToWrite)
        return QStringLiteral("plus assez de place dans %1 (%2 Mo libres)")
            .arg(shown(folder))
            .arg(place.bytesAvailable() / (1024 * 1024));
    return QStringLiteral("écriture impossible dans %1 (%2)").arg(shown(folder), file.errorString());
}

} // namespace

QString temporaryPrefix(const QString& destination) {
    const QFileInfo final(destination);
    return QDir(final.absolutePath())
        .filePath(QLatin1Char('.') + final.fileName() + QStringLiteral(".copie-en-cours-"));
}

QString vanishedReason(const QString& folder) {
    return QStringLiteral("la copie n'est plus dans %1 : le disque a-t-il été retiré pendant la copie ?")
        .arg(shown(folder));
}

void removeLeftovers(const QString& destination) {
    const QFileInfo prefix(temporaryPrefix(destination));
    const QFileInfoList leftovers =
        QDir(prefix.absolutePath())
            .entryInfoList({prefix.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& leftover : leftovers) {
        if (leftover.fileName().startsWith(prefix.fileName()))
            QFile::remove(leftover.filePath());
    }
}

namespace {

// How far the writing may run ahead of the read back: the written pages that wait for the
// device stay few, and the progress said is never far from what is proven.
constexpr qint64 MostAhead = 8 * PieceSize;

// The read back of a copy, on a thread of its own, while the rest of the copy is still being
// written: the device writes and reads together instead of one after the other. Each byte is
// read back from the device (platform::DeviceReader), and the whole copy's SHA-256 is known
// once the last byte is read.
class ReadBack {
public:
    explicit ReadBack(const QString& path) : m_path(path), m_thread([this] { run(); }) {}
    ~ReadBack() {
        {
            const std::lock_guard lock(m_mutex);
            m_abandoned = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;

    // The bytes before end are written: they may be read back. The last call says so.
    void handOver(qint64 end, bool last) {
        const std::lock_guard lock(m_mutex);
        // Whole blocks until the last: the device reads blocks.
        m_written =
            last ? end : end / platform::DeviceReader::DeviceBlock * platform::DeviceReader::DeviceBlock;
        m_last = last;
        m_changed.notify_all();
    }
    // Waits until at least `bytes` are read back, or the read back ended; says each new count of
    // bytes read back. False once the read back failed.
    bool waitFor(qint64 bytes, const std::function<void(qint64)>& progress) {
        for (;;) {
            qint64 proven = 0;
            bool news = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_proven != m_said || m_proven >= bytes || m_ended; });
                if (!m_problem.isEmpty() || (m_ended && m_proven < bytes))
                    return false;
                news = m_proven != m_said;
                proven = m_said = m_proven;
            }
            if (progress && news)
                progress(proven);
            if (proven >= bytes)
                return true;
        }
    }
    // Once the read back ended (every byte handed over and read, or a failure): the copy's
    // SHA-256, or empty and why not.
    QString sha256(QString* problem) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ended; });
        *problem = m_problem;
        return m_problem.isEmpty() ? m_sha256 : QString();
    }

private:
    void run() {
        platform::DeviceReader copy(m_path);
        const std::unique_ptr<char, decltype(&std::free)> piece(
            static_cast<char*>(std::aligned_alloc(platform::DeviceReader::DeviceBlock, PieceSize)),
            &std::free);
        filehash::Sha256 hash;
        qint64 done = 0;
        QString problem;
        if (!copy.isOpen() || !piece)
            problem = QStringLiteral("impossible de lire %1 : %2").arg(m_path, copy.errorString());
        while (problem.isEmpty()) {
            qint64 until = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_abandoned || m_last || m_written > done; });
                if (m_abandoned)
                    return;
                until = m_written;
                if (until == done && m_last)
                    break;
            }
            const qint64 read = copy.read(done, std::min(PieceSize, until - done), piece.get());
            if (read <= 0) {
                problem =
                    QStringLiteral("impossible de lire %1 : %2")
                        .arg(m_path, read < 0 ? copy.errorString() : QStringLiteral("fichier raccourci"));
                break;
            }
            hash.add(piece.get(), read);
            const std::lock_guard lock(m_mutex);
            m_proven = done += read;
            m_changed.notify_all();
        }
        const QString sha256 = problem.isEmpty() ? hash.hex() : QString();
        const std::lock_guard lock(m_mutex);
        m_problem = problem.isEmpty() && sha256.isEmpty()
                        ? QStringLiteral("impossible de lire %1").arg(m_path)
                        : problem;
        m_sha256 = sha256;
        m_ended = true;
        m_changed.notify_all();
    }

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_written = 0;
    bool m_last = false;
    bool m_abandoned = false;
    qint64 m_proven = 0;
    qint64 m_said = 0;
    bool m_ended = false;
    QString m_sha256;
    QString m_problem;
    // Last: started once everything it uses is there.
    std::thread m_thread;
};

} // namespace

QString copy(const QString& source, const QString& destination, const QString& sha256,
             const std::function<void(qint64)>& progress) {
    const QString folder = QFileInfo(destination).absolutePath();
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("impossible de lire %1 (%2)").arg(shown(source), input.errorString());
    const qint64 total = input.size();
    // The helper is never two at once on one backup: the backup's writer lock is held meanwhile.
    removeLeftovers(destination);
    const QString temporary =
        temporaryPrefix(destination) + QString::number(QRandomGenerator::global()->generate(), 36);
    QFile output(temporary);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return writeFailure(folder, output, total);
    std::optional<ReadBack> readBack(std::in_place, temporary);
    // From here on, any way out takes the temporary file away.
    const auto failed = [&](const QString& why) {
        readBack.reset();
        output.close();
        QFile::remove(temporary);
        return why;
    };
    // Why the read back stopped: a copy whose disk went away is said as such.
    const auto readBackFailed = [&] {
        QString problem;
        readBack->sha256(&problem);
        if (problem.isEmpty())
            problem = QStringLiteral("la copie relue dans %1 n'est pas identique à la sauvegarde")
                          .arg(shown(folder));
        return failed(QFileInfo::exists(temporary) ? problem : vanishedReason(folder));
    };
    QByteArray piece(PieceSize, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 read = input.read(piece.data(), piece.size());
        if (read <= 0)
            break;
        if (output.write(piece.constData(), read) != read)
            return failed(writeFailure(folder, output, total - written));
        // On its way to the device at once: the read back finds it there sooner.
        platform::startFlushingRange(output, written, read);
        written += read;
        readBack->handOver(written, false);
        if (!readBack->waitFor(written - MostAhead, progress))
            return readBackFailed();
    }
    if (input.error() != QFileDevice::NoError || written != total)
        return failed(
            QStringLiteral("lecture de %1 interrompue (%2)").arg(shown(source), input.errorString()));
    // The whole file, its size and the device's own cache: on the disk before it gets its name.
    if (!platform::flushToDevice(output))
        return failed(writeFailure(folder, output, 0));
    readBack->handOver(written, true);
    // Read back from the device: what is there is what will be restored one day.
    if (!readBack->waitFor(written, progress))
        return readBackFailed();
    QString problem;
    const QString copied = readBack->sha256(&problem);
    output.close();
    if (!problem.isEmpty())
        return failed(QFileInfo::exists(temporary) ? problem : vanishedReason(folder));
    if (copied != sha256.toLower())
        return failed(
            QStringLiteral("la copie relue dans %1 n'est pas identique à la sauvegarde").arg(shown(folder)));
    // The copy keeps the backup's date, which names it when it becomes a dated copy there.
    std::error_code error;
    std::filesystem::last_write_time(
        platform::filesystemPath(temporary),
        std::filesystem::last_write_time(platform::filesystemPath(source), error), error);
    error.clear();
    std::filesystem::rename(platform::filesystemPath(temporary), platform::filesystemPath(destination),
                            error);
    // A disk pulled out once the copy was read back takes it away before it gets its name.
    if (error && !QFileInfo::exists(temporary))
        return failed(vanishedReason(folder));
    if (error)
        return failed(QStringLiteral("impossible de nommer la copie %1 (%2)")
                          .arg(shown(destination), QString::fromLocal8Bit(error.message().c_str())));
    platform::flushFolder(folder);
    return QString();
}

} // namespace provencopy
