/*
 * Keeps earlier versions of a backup beside it, under names that carry their modification time,
 * and deletes those the keeping rule lets go. The order matters: the check built by after calls
 * keepPrevious once the new file has passed, while the previous one is still in place; finish then
 * either takes that copy back or prunes the old ones. m_kept, m_linked, m_previousSize and
 * m_previousTime carry what keepPrevious did over to finish. Copies are found again by parsing the
 * file names in the backup's folder.
 */
#include "ops/datedcopies.h"

#include "ops/backuprecord.h"
#include "ops/samefile.h"
#include "platform/filesystempath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace datedcopies {

namespace {

// No colon, which Windows forbids in file names. It stops at the second, so two copies can share a
// time and need an occurrence number.
constexpr const char* timeFormat = "yyyy-MM-dd_HHmmss";

// "Famille.FBK" -> "Famille" and ".FBK"; a name without a dot (or whose only dot starts it)
// has no extension.
struct NameParts {
    QString folder;
    QString base;
    QString extension;
};

NameParts partsOf(const QString& backupFile) {
    const QFileInfo info(backupFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    NameParts parts;
    parts.folder = info.absolutePath();
    parts.base = dot > 0 ? name.left(dot) : name;
    parts.extension = dot > 0 ? name.mid(dot) : QString();
    return parts;
}

struct CopyName {
    QDateTime when;
    int occurrence = 1;
};

// The time and occurrence a dated copy's name holds; an invalid time when it is no such name.
CopyName parsedCopyName(const NameParts& parts, const QString& fileName) {
    // Occurrence 1 is written without a suffix, so "-1" is refused, as are "-02" and "-100"; 2 to
    // 99 are read. The name is matched whole and the base escaped, so a dot in it matches only a
    // dot.
    static const QString pattern = QStringLiteral("_(\\d{4}-\\d{2}-\\d{2}_\\d{6})(?:-([2-9]|[1-9]\\d))?");
    const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(parts.base) + pattern + QRegularExpression::escape(parts.extension)));
    const QRegularExpressionMatch match = ours.match(fileName);
    if (!match.hasMatch())
        return {};
    const QString stamp = match.captured(1);
    const QDateTime when = QDateTime::fromString(stamp, QLatin1String(timeFormat));
    // "2026-13-45" is no date; a time that the clock skips (a change to summer time) reads
    // back differently.
    if (!when.isValid() || when.toString(QLatin1String(timeFormat)) != stamp)
        return {};
    return {when, match.hasCaptured(2) ? match.captured(2).toInt() : 1};
}

} // namespace

// "Famille.FBK" of 2026-12-17 20:04:05, occurrence 2, gives "Famille_2026-12-17_200405-2.FBK".
// parsedCopyName must read back what is written here: a change to one side alone would leave
// copies that are never found or pruned.
QString copyName(const QString& backupFile, const QDateTime& when, int occurrence) {
    const NameParts parts = partsOf(backupFile);
    const QString suffix = occurrence > 1 ? QLatin1Char('-') + QString::number(occurrence) : QString();
    const QString name =
        parts.base + QLatin1Char('_') + when.toString(QLatin1String(timeFormat)) + suffix + parts.extension;
    return QDir(parts.folder).filePath(name);
}

bool isCopyName(const QString& backupFile, const QString& fileName) {
    return parsedCopyName(partsOf(backupFile), fileName).when.isValid();
}

QList<DatedCopy> datedCopiesOf(const QString& backupFile) {
    const NameParts parts = partsOf(backupFile);
    struct Found {
        CopyName name;
        QString path;
    };
    QList<Found> found;
    const QFileInfoList entries = QDir(parts.folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link may bear a matching name, but keepPrevious makes none: it is neither listed nor
        // pruned.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const CopyName name = parsedCopyName(parts, entry.fileName());
        if (name.when.isValid())
            found.append({name, entry.filePath()});
    }
    // Compares the parsed values, not the names, where "-10" would sort before "-2". notKept
    // relies on this oldest-first order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.name.when != b.name.when ? a.name.when < b.name.when : a.name.occurrence < b.name.occurrence;
    });
    QList<DatedCopy> copies;
    for (const Found& copy : found)
        copies.append({copy.path, copy.name.when});
    return copies;
}

QStringList copiesOf(const QString& backupFile) {
    QStringList paths;
    for (const DatedCopy& copy : datedCopiesOf(backupFile))
        paths << copy.path;
    return paths;
}

namespace {

// The copies that the rule does not keep, among `copies` (oldest first). Those kept for good or
// damaged are never among them, and take no place of the N kept.
QStringList notKept(const QList<keepingplan::Copy>& copies, const Keeping& keeping) {
    if (keeping.byCalendar)
        return keepingplan::apply(copies, QDateTime::currentDateTime(), keeping.calendar).removed;
    QStringList removable;
    for (const keepingplan::Copy& copy : copies) {
        if (!copy.keptForGood && !copy.damaged)
            removable << copy.name;
    }
    // The oldest come first, so the head of the list goes: with 5 removable copies and a count of
    // 3, the first 2 are returned; with a count of 0, all 5.
    return removable.size() > keeping.count ? removable.first(removable.size() - keeping.count)
                                            : QStringList();
}

} // namespace

DatedCopies::DatedCopies(const QString& backupFile, const Keeping& keeping)
    : m_backup(backupFile), m_keeping(keeping) {
    // notKept needs a count of 0 or more: with -1 and 3 copies it would ask for the first 4 of
    // them.
    m_keeping.count = std::clamp(m_keeping.count, 0, MaximumKept);
}

// Empty when the previous backup has its copy or when there is nothing to keep; any other answer,
// passed on by after, refuses the new backup.
QString DatedCopies::keepPrevious() {
    m_kept.clear();
    m_problem.clear();
    m_recordProblem.clear();
    const QFileInfo previous(m_backup);
    if (!wanted() || !previous.isFile() || previous.isSymLink())
        return QString();
    // Read before anything is copied: the time names the copy, and finish uses both to recognise
    // the previous backup.
    m_previousTime = previous.lastModified();
    m_previousSize = previous.size();
    QString reason;
    for (int occurrence = 1; occurrence <= MaximumKept; ++occurrence) {
        const QString name = copyName(m_backup, m_previousTime, occurrence);
        // exists() follows links and says no for a broken one, so the link itself is tested too.
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue; // a copy of the same second: never written over
        std::error_code error;
        // A hard link is a second name for the same data: nothing is copied, and the data stays
        // when the first name goes to another file.
        std::filesystem::create_hard_link(platform::filesystemPath(m_backup), platform::filesystemPath(name),
                                          error);
        m_linked = !error;
        // file_exists means the name was taken since the test above: the next occurrence is tried,
        // not a copy.
        if (error && error != std::errc::file_exists) {
            // A folder where links cannot be made (some network shares, FAT): a copy.
            error.clear();
            // With no option set, an existing target is an error, so a file that has just appeared
            // there is not overwritten.
            std::filesystem::copy_file(platform::filesystemPath(m_backup), platform::filesystemPath(name),
                                       std::filesystem::copy_options::none, error);
            if (!error) {
                std::error_code ignored;
                // A plain copy would bear the present time. A failure here is ignored, since the
                // name already holds the date.
                std::filesystem::last_write_time(
                    platform::filesystemPath(name),
                    std::filesystem::last_write_time(platform::filesystemPath(m_backup), ignored), ignored);
            }
        }
        // Must come before the removal below, which would otherwise delete a file that this run
        // did not make.
        if (error == std::errc::file_exists)
            continue;
        if (error) {
            QFile::remove(name); // whatever a copy that failed half-way left
            reason = QString::fromLocal8Bit(error.message().c_str());
            m_problem =
                QStringLiteral("Impossible de conserver la sauvegarde précédente sous le nom %1 : %2. "
                               "La sauvegarde précédente est conservée.")
                    .arg(QDir::toNativeSeparators(name), reason);
            return m_problem;
        }
        m_kept = name;
        // The copy takes its record along (or none: a record left under that name by a copy
        // removed by hand is not this copy's). A copy without its record is still a backup.
        if (const QString problem = backuprecord::copy(m_backup, name); !problem.isEmpty())
            m_recordProblem = QStringLiteral("Attention : %1").arg(problem);
        return QString();
    }
    m_problem =
        QStringLiteral("Impossible de conserver la sauvegarde précédente : trop de copies datées de %1. "
                       "La sauvegarde précédente est conservée.")
            .arg(QLocale(QLocale::French).toString(m_previousTime, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    return m_problem;
}

BackupCheck DatedCopies::after(BackupCheck check) {
    if (!wanted())
        return check;
    // The check holds this, so the object must outlive it. The given check runs first: a new
    // backup it refuses leaves no dated copy behind.
    return [this, check](const QString& newBackupFile, const QStringList& toolLines) {
        if (check) {
            const QString problem = check(newBackupFile, toolLines);
            if (!problem.isEmpty())
                return problem;
        }
        return keepPrevious();
    };
}

QStringList DatedCopies::finish(bool replaced, bool verified) {
    QStringList lines;
    if (!wanted())
        return lines;
    if (!replaced) {
        if (!m_problem.isEmpty())
            lines << m_problem;
        if (!m_kept.isEmpty()) {
            const QFileInfo backup(m_backup);
            // The copy may go only if the previous backup is still at its own place: a link must
            // lead to the same file, a plain copy is judged by the size and time noted earlier.
            // Otherwise m_kept may be the last holder of that data, and it stays.
            const bool previousInPlace = m_linked ? samefile::sameFile(m_kept, m_backup)
                                                  : backup.isFile() && backup.size() == m_previousSize &&
                                                        backup.lastModified() == m_previousTime;
            if (previousInPlace && QFile::remove(m_kept))
                backuprecord::remove(m_kept);
        }
        m_kept.clear();
        return lines;
    }
    if (!m_kept.isEmpty()) {
        lines << QStringLiteral("Sauvegarde précédente conservée : %1").arg(QDir::toNativeSeparators(m_kept));
        if (!m_recordProblem.isEmpty())
            lines << m_recordProblem;
    }
    m_kept.clear();
    // Every copy is read against its record first: a copy whose bytes changed is said at every
    // backup, counts for no period, and stays for the user to decide.
    QList<keepingplan::Copy> copies;
    // Includes the copy just made by keepPrevious, which takes its place in the rule like the
    // others.
    for (const DatedCopy& copy : datedCopiesOf(m_backup)) {
        const std::optional<backuprecord::Record> record = backuprecord::read(copy.path).record;
        const backuprecord::Verdict verdict =
            backuprecord::verdictOf(copy.path, record, backuprecord::sha256Meanwhile);
        const bool damaged =
            verdict.state == backuprecord::State::Modified || verdict.state == backuprecord::State::FoundBad;
        if (damaged)
            lines << QStringLiteral("Attention : la sauvegarde %1 est endommagée (%2) ; elle n'est pas "
                                    "supprimée, à vous de décider.")
                         .arg(QDir::toNativeSeparators(copy.path), verdict.text);
        copies.append({copy.path, copy.made, record && record->keep, damaged});
    }
    const QStringList removed = notKept(copies, m_keeping);
    // The calendar rule deletes only behind a verified backup; the count rule does not ask for it.
    // The line is logged only when something would have been deleted.
    if (m_keeping.byCalendar && !verified) {
        if (!removed.isEmpty())
            lines << QStringLiteral(
                "Aucune ancienne sauvegarde supprimée : la nouvelle n'a pas été vérifiée.");
        return lines;
    }
    for (const QString& old : removed) {
        // A record goes only with its backup.
        if (QFile::remove(old) && backuprecord::remove(old))
            lines << QStringLiteral("Ancienne sauvegarde supprimée : %1").arg(QDir::toNativeSeparators(old));
        else if (!QFileInfo::exists(old))
            lines << QStringLiteral("Ancienne sauvegarde supprimée (sa fiche reste) : %1")
                         .arg(QDir::toNativeSeparators(old));
        else
            lines << QStringLiteral("Impossible de supprimer l'ancienne sauvegarde %1.")
                         .arg(QDir::toNativeSeparators(old));
    }
    return lines;
}

} // namespace datedcopies
