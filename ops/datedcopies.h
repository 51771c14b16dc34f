#pragma once

#include "ops/gbakpath.h"
#include "ops/keepingplan.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// "Garder aussi les N sauvegardes précédentes": before a new backup replaces Famille.FBK, the
// previous one stays beside it as Famille_AAAA-MM-JJ_HHMMSS.FBK (the time it was made), and only
// the N most recent of those dated copies are kept, besides the backup itself; or, by the
// calendar, the copies that the keeping plan keeps over time. Each copy's record (see
// backuprecord) follows it: made with it, removed with it. A copy kept for good ("Conserver")
// and a copy whose bytes are no longer those of its record are never removed by any rule. Only
// names of exactly the dated form are ever removed: a file the user named himself is never
// touched, however much it looks like one.
namespace datedcopies {

inline constexpr int MaximumKept = 99;

// The dated copy of backupFile made at `when`, beside it; an occurrence above 1 ("-2") when a
// copy of the same second exists already.
QString copyName(const QString& backupFile, const QDateTime& when, int occurrence = 1);

// Whether fileName (a name without folder) is a dated copy of backupFile's name.
bool isCopyName(const QString& backupFile, const QString& fileName);

struct DatedCopy {
    QString path;
    QDateTime made; // the time its name holds
};

// The dated copies of backupFile in its folder (plain files only), oldest first.
QList<DatedCopy> datedCopiesOf(const QString& backupFile);
QStringList copiesOf(const QString& backupFile);

// Which dated copies stay.
struct Keeping {
    int count = 0;           // the N newest copies (besides those never removed); 0: no copy made
    bool byCalendar = false; // the keeping plan instead of a count
    keepingplan::Settings calendar;

    bool wanted() const { return byCalendar || count > 0; }
    static Keeping newest(int count) {
        Keeping keeping;
        keeping.count = count;
        return keeping;
    }
    static Keeping byThe(const keepingplan::Settings& calendar) {
        Keeping keeping;
        keeping.byCalendar = true;
        keeping.calendar = calendar;
        return keeping;
    }
};

// The dated copies of one backup. keepPrevious() runs as the last step before the new backup
// takes the backup's name; finish() runs once the backup is over.
class DatedCopies {
public:
    DatedCopies(const QString& backupFile, const Keeping& keeping);

    bool wanted() const { return m_keeping.wanted(); }

    // Gives the previous backup (if any) its dated name as well: a hard link, or a copy where a
    // link cannot be made. Empty when done or nothing to keep; otherwise why the new backup
    // must not replace the previous one.
    QString keepPrevious();

    // The check to run before the replacement: `check` first (the verification), then the
    // dated copy. None when neither is wanted.
    BackupCheck after(BackupCheck check);

    // After a backup that replaced the previous one: every copy is checked against its record,
    // then the copies that the rule does not keep are removed; by the calendar, only after a
    // verified backup (one not proven restorable must not cost an older one that is). After one
    // that did not: the dated copy made for it goes again, as long as the previous backup is
    // still in place. Answers the lines for the log.
    QStringList finish(bool replaced, bool verified);

private:
    QString m_backup;
    Keeping m_keeping;
    QString m_kept;
    QString m_problem;
    QString m_recordProblem;
    bool m_linked = false;
    QDateTime m_previousTime;
    qint64 m_previousSize = -1;
};

} // namespace datedcopies
