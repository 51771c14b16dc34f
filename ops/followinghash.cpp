#include "ops/followinghash.h"

#include "ops/filehash.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <limits>

namespace {

// What stays unread behind the writer until it is done.
constexpr qint64 WriterMargin = 1 << 20;
// How often a writer that wrote nothing new is looked at again.
constexpr std::chrono::milliseconds LookAgain(20);

} // namespace

FollowingHash::FollowingHash(QString path) : m_path(std::move(path)) {
#ifndef Q_OS_WIN
    m_thread = std::thread([this] { follow(); });
#endif
}

FollowingHash::~FollowingHash() {
    {
        // Not finished: the hash is not wanted any more, the rest is not read.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
        m_abandoned = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

qint64 FollowingHash::bytesHashed() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_hashed;
}

QString FollowingHash::finish() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Every byte of the file now under the name, and only those.
    const QFileInfo now(m_path);
    if (m_hex.isEmpty() || !now.isFile() || now.size() != m_hashed)
        return QString();
    return m_hex;
}

void FollowingHash::follow() {
    QFile file(m_path);
    filehash::Sha256 hash;
    QByteArray piece(4 << 20, Qt::Uninitialized);
    qint64 hashed = 0;
    bool finishing = false;
    const auto abandoned = [this] {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_abandoned;
    };
    const auto waitForMore = [&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_hashed = hashed;
        m_wake.wait_for(lock, LookAgain, [this] { return m_finishing; });
        finishing = m_finishing;
    };
    for (;;) {
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
            if (finishing)
                return; // never there: nothing followed
            waitForMore();
            continue;
        }
        // Once the writer is done, up to the end; before, up to a margin behind it.
        const qint64 end = finishing ? std::numeric_limits<qint64>::max() : file.size() - WriterMargin;
        while (hashed < end) {
            const qint64 read = file.read(piece.data(), std::min<qint64>(piece.size(), end - hashed));
            if (read < 0 || abandoned())
                return;
            if (read == 0)
                break;
            hash.add(piece.constData(), read);
            hashed += read;
        }
        if (finishing)
            break;
        waitForMore();
    }
    // The file under the name must still be the one read: same size through the handle read
    // and through the name (checked by finish()), and the same modification time.
    const QFileInfo byName(m_path);
    const bool same =
        file.size() == hashed && file.fileTime(QFileDevice::FileModificationTime) == byName.lastModified();
    const QString hex = same ? hash.hex() : QString();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_hashed = hashed;
    m_hex = hex;
}
