/*
 * Proves a backup by restoring it into a temporary database, counting the rows there and comparing
 * them with the expected counts. verify() works in a fixed order: it claims a locked folder,
 * clears folders left by dead runs, restores while a local event loop relays the lines, then opens
 * and counts the result. writtenRows() takes counts from the backup tool's lines and countRows()
 * from a live database; both give a map from table to rows, so the two can be compared directly.
 * Access to a database goes through readTables(), which turns engine errors into text.
 */
#include "ops/backupverification.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "localdb/childrestore.h"
#include "localdb/restoretarget.h"
#include "localdb/servicerunner.h"
#include "localdb/stoprequest.h"
#include "ops/meanwhile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace backupverification {

// When set, verify() calls it before the folder is made and the restore begins, so whatever it
// does to the file is part of what gets verified. An empty function is skipped.
std::function<void(const QString&)> afterBackupWritten;

namespace {

// Quoting keeps the exact case of a name and allows reserved words and spaces; an inner quote is
// doubled, so A"B becomes "A""B".
QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Reads everything in one transaction and adds to `counts` without clearing it, which readTables()
// does beforehand. A null engineVersion skips that query.
void countOn(TIBDatabase& database, RowCounts& counts, QString* engineVersion, bool countTheRows) {
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    TIBSQL statement(&database, &transaction);
    transaction.MakeActive();
    if (engineVersion) {
        statement.setSQL(
            QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"));
        statement.ExecQuery();
        *engineVersion = statement.FieldAsString(0).trimmed();
        statement.Close();
    }
    // Views have a RDB$VIEW_BLR and are left out; coalesce() treats a null system flag as a user
    // table.
    statement.setSQL(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    statement.ExecQuery();
    QStringList tables;
    // The names are all collected before counting, because the same statement object then runs
    // each count.
    while (!statement.Eof()) {
        tables << statement.FieldAsString(0);
        statement.Next();
    }
    statement.Close();
    for (const QString& table : tables) {
        // 0 here is a placeholder: with listTables() only the keys mean something.
        if (!countTheRows) {
            counts.insert(table, 0);
            continue;
        }
        statement.setSQL(QStringLiteral("select count(*) from ") + quotedName(table));
        statement.ExecQuery();
        counts.insert(table, statement.FieldAsString(0).toLongLong());
        statement.Close();
    }
    transaction.Commit();
}

constexpr const char* FolderPrefix = "gardebase-verification-";
constexpr const char* LockSuffix = ".verrou";

// The verification's own folder in the temporary folder, with its lock beside it
// ("gardebase-verification-XXXXXXXX" and "gardebase-verification-XXXXXXXX.verrou"), held while
// the verification runs. The lock comes first and goes last: a folder whose lock is free
// (missing, or left by a process that is gone) belongs to nobody running.
class VerificationFolder {
public:
    // Tries up to 16 random names. A name is skipped when its lock is held or its folder cannot be
    // made, for instance because it already exists; if all fail, the path stays empty and
    // isValid() is false.
    VerificationFolder() {
        const QDir temporary = QDir::temp();
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            const QString name =
                QLatin1String(FolderPrefix) + QString::number(QRandomGenerator::global()->generate(), 36);
            auto lock = std::make_unique<QLockFile>(temporary.filePath(name + QLatin1String(LockSuffix)));
            // 0 turns off expiry by age: a restore may last longer than QLockFile's default delay,
            // and its lock must not be taken for a stale one meanwhile. A lock whose process is
            // dead can still be taken over.
            lock->setStaleLockTime(0);
            if (!lock->tryLock(0))
                continue;
            if (!temporary.mkdir(name))
                continue; // the lock goes with it
            m_lock = std::move(lock);
            m_path = temporary.filePath(name);
        }
    }
    // The folder is removed in the destructor's body, before the members are destroyed, so the
    // lock is still held during the removal.
    ~VerificationFolder() {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    VerificationFolder(const VerificationFolder&) = delete;
    VerificationFolder& operator=(const VerificationFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }
    // The owner of a folder just created is the current user, which saves asking the system for
    // it. On Windows Qt gives the same fixed value for every file, so the comparison in
    // removeLeftFolders() does not tell users apart there.
    uint owner() const { return QFileInfo(m_path).ownerId(); }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};

// What verifications of this user killed before their end left in the temporary folder: their
// folders (a restored test database of the backup's size) and their locks. A folder that a
// running verification holds, or another user's, stays.
void removeLeftFolders(uint owner) {
    const QDir temporary = QDir::temp();
    // The random part is a 32-bit number in base 36. 2^32 lies between 36^6 (2 176 782 336) and
    // 36^7, hence at most 7 characters. Changing how the name is built means changing this
    // pattern.
    static const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QLatin1String(FolderPrefix)) + QStringLiteral("[0-9a-z]{1,7}")));
    const QStringList names =
        temporary.entryList({QLatin1String(FolderPrefix) + QLatin1Char('*')},
                            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // A folder and its lock file reduce to the same name and are handled once; a lock left alone
    // is handled too.
    QSet<QString> folders;
    for (const QString& name : names) {
        const QString folder =
            name.endsWith(QLatin1String(LockSuffix)) ? name.chopped(int(qstrlen(LockSuffix))) : name;
        if (ours.match(folder).hasMatch())
            folders.insert(folder);
    }
    for (const QString& folder : std::as_const(folders)) {
        const QFileInfo info(temporary.filePath(folder));
        // A missing folder passes this test so that its lone lock can go. A link is skipped, so
        // that the removal does not concern what it points to.
        if (info.exists() && (info.isSymLink() || !info.isDir() || info.ownerId() != owner))
            continue;
        QLockFile lock(temporary.filePath(folder + QLatin1String(LockSuffix)));
        lock.setStaleLockTime(0);
        // This also spares the caller's own new folder, whose lock is already held.
        if (!lock.tryLock(0))
            continue; // a verification that runs now
        // The lock is held during the removal; its file goes when `lock` is destroyed at the end
        // of this turn.
        if (info.exists())
            QDir(info.filePath()).removeRecursively();
    }
}

// After a failure `counts` may hold only part of the tables, so it is to be used only when the
// returned text is empty.
QString readTables(const QString& database, const QString& user, const QString& password, RowCounts& counts,
                   QString* engineVersion, bool countTheRows) {
    counts.clear();
    try {
        TIBDatabase connection;
        connection.setDatabaseName(database);
        connection.setLoginPrompt(false);
        connection.Params() << QStringLiteral("user_name=") + user << QStringLiteral("password=") + password;
        connection.Open();
        countOn(connection, counts, engineVersion, countTheRows);
        connection.Close();
    } catch (const EIBError& error) {
        return error.Message();
    }
    return QString();
}

} // namespace

QString countRows(const QString& database, const QString& user, const QString& password, RowCounts& counts,
                  QString* engineVersion) {
    return readTables(database, user, password, counts, engineVersion, true);
}

QString listTables(const QString& database, const QString& user, const QString& password, RowCounts& tables,
                   QString* engineVersion) {
    return readTables(database, user, password, tables, engineVersion, false);
}

// Follows the tool's lines with one piece of state, the current table. "gbak:writing data for
// table CLIENTS" enters CLIENTS at 0, then "gbak:12 records written" sets it to 12. Without any
// data line the result is none, meaning not counted, which differs from an empty map.
std::optional<RowCounts> writtenRows(const QStringList& toolLines) {
    static const QRegularExpression dataLine(QStringLiteral("^gbak:\\s*writing data for table (.+)$"));
    static const QRegularExpression countLine(QStringLiteral("^gbak:\\s*(\\d+) records written\\s*$"));
    std::optional<RowCounts> rows;
    QString table;
    for (const QString& line : toolLines) {
        const QString text = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (const QRegularExpressionMatch data = dataLine.match(text); data.hasMatch()) {
            // Names are written as the engine keeps them, without their padding.
            table = data.captured(1);
            while (table.endsWith(QLatin1Char(' ')))
                table.chop(1);
            if (!rows)
                rows.emplace();
            // Entered at 0 at once, so a table with no count line after it still appears, as
            // empty.
            rows->insert(table, 0);
        } else if (const QRegularExpressionMatch count = countLine.match(text); count.hasMatch()) {
            // A count with no current table is ignored. A table name is set only after `rows`
            // exists, so the dereference is valid.
            if (!table.isEmpty())
                rows->insert(table, count.captured(1).toLongLong());
        } else if (text.startsWith(QStringLiteral("gbak:"))) {
            // Any other step of the backup ends the table's data.
            table.clear();
        }
    }
    return rows;
}

// Returns an empty text when the backup restores and, if `expected` is given, the counts match.
// `stop`, `restoreLine` and `findings` may each be null or empty.
QString verify(const QString& backupFile, const std::optional<RowCounts>& expected, const StopRequest* stop,
               const std::function<void(const QString& line)>& restoreLine, Findings* findings) {
    const QString cannotRestore = QStringLiteral("La sauvegarde ne peut pas être restaurée : %1");
    if (afterBackupWritten)
        afterBackupWritten(backupFile);
    VerificationFolder folder;
    if (!folder.isValid())
        return cannotRestore.arg(QStringLiteral("aucun dossier temporaire pour la vérifier."));
    removeLeftFolders(folder.owner());
    const QString testDatabase =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("verification.fdb")));

    // Declared outside the block below because the restore work uses it: it must outlive the
    // runner.
    std::atomic_bool stopHelper = false;
    QStringList lines;
    QString serviceError;
    {
        ServiceRunner runner(childrestore::restoreWork(backupFile, testDatabase, stopHelper));
        QEventLoop loop;
        QObject::connect(&runner, &ServiceRunner::lineReceived, &loop,
                         [&lines, &restoreLine](const QString& line) {
                             lines << line;
                             if (restoreLine)
                                 restoreLine(line);
                         });
        // Ends the local loop, so verify() goes on once the restore has finished, with or without
        // an error.
        QObject::connect(&runner, &ServiceRunner::finished, &loop, [&](const QString& error) {
            serviceError = error;
            loop.quit();
        });
        if (stop)
            QObject::connect(stop, &StopRequest::raisedNow, &loop, [&stopHelper] { stopHelper = true; });
        runner.run();
        loop.exec();
    }
    // Tested before the restore's own error, so a stop is reported as a stop and not as a bad
    // backup. The folder's destructor clears what was restored.
    if (stop && stop->raised())
        return cannotRestore.arg(QStringLiteral("vérification arrêtée."));
    const QStringList params = {QStringLiteral("user_name=SYSDBA")};
    // The restored database opened and its rows counted off the window's thread: counting a
    // large database reads all of it.
    QString problem;
    RowCounts restored;
    bool online = false;
    meanwhile::run([&] {
        problem = serviceError.isEmpty() ? restoretarget::restoredDatabaseProblem(testDatabase, params, lines)
                                         : serviceError;
        // Set before counting: a database that opens but cannot be counted is still reported as
        // online.
        if (problem.isEmpty()) {
            online = true;
            problem = countRows(testDatabase, QStringLiteral("SYSDBA"), QString(), restored);
        }
        QFile::remove(testDatabase);
    });
    if (online) {
        if (findings)
            findings->online = true;
        // Filled before the comparison, so the caller gets the counts even when they differ.
        if (problem.isEmpty() && findings) {
            findings->restored = restored;
            findings->counted = true;
        }
        if (problem.isEmpty() && expected && restored != *expected) {
            QStringList differences;
            for (auto it = expected->cbegin(); it != expected->cend(); ++it) {
                // The default of -1 makes a missing table differ even from one expected empty:
                // with 0 expected, -1 is not 0.
                if (restored.value(it.key(), -1) != it.value())
                    differences << QStringLiteral("%1 : %2 lignes au lieu de %3")
                                       .arg(it.key())
                                       .arg(restored.value(it.key(), 0))
                                       .arg(it.value());
            }
            // The list is empty when every expected table matches but the restored database has
            // others besides; the general wording then serves.
            problem = QStringLiteral("les tables n'ont pas le même nombre de lignes (%1).")
                          .arg(differences.isEmpty() ? QStringLiteral("tables différentes")
                                                     : differences.join(QStringLiteral(", ")));
        }
    }
    return problem.isEmpty() ? QString() : cannotRestore.arg(problem);
}

} // namespace backupverification
