#pragma once

#include <QLockFile>
#include <QString>

// What a restore of a database of this computer leaves beside it while it runs, so that a
// restore killed half-way (the program ended by force, the computer switched off) is recognised
// the next time the window shows that database:
// - ".<file name>.restauration.lock", held for the whole restore. A lock whose program has
//   ended means a restore that never finished; one whose program still runs means a restore
//   under way in another window, whose files nobody else touches.
// - ".<file name>.mise-de-cote", written before the old database is moved aside and removed once
//   it is back or the restore has succeeded: the name the old database was moved to.
namespace restoremarks {

QString lockFileFor(const QString& database);
QString setAsideMarkFor(const QString& database);

// Records keptName as where the old database goes. False when it cannot be written.
bool writeSetAsideMark(const QString& database, const QString& keptName);
// The name recorded; empty when there is no mark.
QString readSetAsideMark(const QString& database);
void removeSetAsideMark(const QString& database);

} // namespace restoremarks

// The lock of one restore of a database of this computer, taken at once or not at all, and let
// go when this ends.
class RestoreLock {
public:
    explicit RestoreLock(const QString& database);
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;

    // False when another program that still runs restores the database now. A lock that cannot
    // be written at all (a folder without write permission) does not stop anything: the restore
    // then fails on its own, with its own reason.
    bool takenByAnother() const { return m_takenByAnother; }

private:
    QLockFile m_lock;
    bool m_takenByAnother = false;
};
