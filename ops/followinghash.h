#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// The SHA-256 of a file taken while another writer writes it, on a thread of its own. Made for
// a new backup: gbak's format is a stream (gbak may as well write it to a pipe), written from its
// start to its end and never gone back over, so the bytes written already are final and are
// hashed while the rest comes; the hash costs the backup next to no time of its own. The last
// megabyte written is left alone until the writer is done: a write under way may not be whole.
// Not on Windows, where a reader's open file keeps the writer from deleting it (a service that
// fails removes what it wrote): there finish() gives nothing and the backup is read again.
class FollowingHash {
public:
    // Follows the file at path, which need not exist yet.
    explicit FollowingHash(QString path);
    // Stops following, if finish() was not called.
    ~FollowingHash();
    FollowingHash(const FollowingHash&) = delete;
    FollowingHash& operator=(const FollowingHash&) = delete;

    // The writer is done: the rest is read, and the lower-case hex of the whole file returned.
    // Empty when the file could not be followed to its end, or is not the file followed any
    // more (it was replaced, or changed size): the caller then reads it whole again.
    QString finish();

    // The bytes hashed so far (for the tests).
    qint64 bytesHashed() const;

private:
    void follow();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finishing = false;
    bool m_abandoned = false;
    qint64 m_hashed = 0;
    QString m_hex;
    std::thread m_thread;
};
