#pragma once

#include "ops/gbakpath.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// "Garder aussi les N sauvegardes précédentes": before a new backup replaces Famille.FBK, the
// previous one stays beside it as Famille_AAAA-MM-JJ_HHMMSS.FBK (the time it was made), and only
// the N most recent of those dated copies are kept, besides the backup itself. Each copy's record
// (see backuprecord) follows it: made with it, removed with it. Only names of exactly that
// form are ever removed: a file the user named himself is never touched, however much it looks like one.
namespace datedcopies {

inline constexpr int MaximumKept = 99;

// The dated copy of backupFile made at `when`, beside it; an occurrence above 1 ("-2") when a
// copy of the same second exists already.
QString copyName(const QString& backupFile, const QDateTime& when, int occurrence = 1);

// Whether fileName (a name without folder) is a dated copy of backupFile's name.
bool isCopyName(const QString& backupFile, const QString& fileName);

// The dated copies of backupFile in its folder (plain files only), oldest first.
QStringList copiesOf(const QString& backupFile);

// The copies to remove so that at most `keep` remain: the oldest ones.
QStringList beyond(const QString& backupFile, int keep);

// The dated copies of one backup. keepPrevious() runs as the last step before the new backup
// takes the backup's name; finish() runs once the backup is over.
class DatedCopies {
public:
    DatedCopies(const QString& backupFile, int keep);

    bool wanted() const { return m_keep > 0; }

    // Gives the previous backup (if any) its dated name as well: a hard link, or a copy where a
    // link cannot be made. Empty when done or nothing to keep; otherwise why the new backup
    // must not replace the previous one.
    QString keepPrevious();

    // The check to run before the replacement: `check` first (the verification), then the
    // dated copy. None when neither is wanted.
    BackupCheck after(BackupCheck check);

    // After a backup that replaced the previous one: the copies beyond the number kept are
    // removed. After one that did not: the dated copy made for it goes again, as long as the
    // previous backup is still in place. Answers the lines for the log.
    QStringList finish(bool replaced);

private:
    QString m_backup;
    int m_keep;
    QString m_kept;
    QString m_problem;
    QString m_recordProblem;
    bool m_linked = false;
    QDateTime m_previousTime;
    qint64 m_previousSize = -1;
};

} // namespace datedcopies
