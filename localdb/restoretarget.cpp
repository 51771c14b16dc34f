/*
 * Keeps an unfinished restore or backup away from the target's name: the work goes to a hidden
 * temporary file in the same folder, which takes the target's name by a rename.
 * temporaryNameBeside makes that file's name and leftoversBeside recognises it again, so cleanup
 * and size measurement depend on the two agreeing. finishRestoreBeside chains the end of a
 * restore: check the result, rename it, or delete it on failure. The steps that can fail answer a
 * text for the user, empty on success, which lets one step's answer decide whether the next runs.
 */
#include "localdb/restoretarget.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "platform/filesystempath.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace restoretarget {

namespace {

constexpr qint64 iscAlreadyOpened = 335545107; // another engine instance holds the file
// Both the maker of temporary names and the search for leftovers use this mark; files named with
// another mark would no longer be found or removed.
constexpr const char* temporaryMark = ".en-cours-";

// Runs a one-value query on a database attached with the given parameters.
QString firstValue(const QString& databaseName, const QStringList& params, const QString& sql) {
    // The declaration order matters: the query is destroyed first, then the transaction, then the
    // database, also when an error leaves this function. Errors are not caught here, since each
    // caller reads them differently.
    TIBDatabase database;
    TIBTransaction transaction;
    // Reads the latest committed record versions and fails at once on a lock conflict instead of
    // waiting for another user.
    transaction.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                         << QStringLiteral("nowait");
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(databaseName);
    database.Params() = params;
    database.Open();
    transaction.StartTransaction();
    TIBSQL query(&database, &transaction);
    query.setSQL(sql);
    query.ExecQuery();
    // No row gives an empty text. The callers compare with "0", so an empty answer counts as in
    // use or as not online.
    const QString value = query.Eof() ? QString() : query.FieldAsString(0).trimmed();
    query.Close();
    transaction.Rollback();
    database.Close();
    return value;
}

} // namespace

QString temporaryNameBeside(const QString& target) {
    // The folder part keeps its separator: "/data/stock.fdb" splits into "/data/" and "stock.fdb",
    // and the result looks like "/data/.stock.fdb.en-cours-1z141z3". That suffix is 4294967295,
    // the largest 32-bit value, hence the seven characters at most that leftoversBeside accepts.
    // The file is not created here, so the name is only known to be free at the moment of the
    // test.
    const QString folder = platform::folderPart(target, platform::nativePathStyle());
    const QString name = target.mid(folder.size());
    for (;;) {
        const QString candidate = folder + QLatin1Char('.') + name + QLatin1String(temporaryMark) +
                                  QString::number(QRandomGenerator::global()->generate(), 36);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

static QFileInfoList leftoversBeside(const QString& target) {
    QFileInfoList found;
    const platform::PathStyle style = platform::nativePathStyle();
    // A path that is not a local file, or one without a file name, has no leftovers: the list
    // stays empty and callers remove or count nothing.
    if (!platform::isLocalDatabasePath(target, style))
        return found;
    const QString folder = platform::folderPart(target, style);
    const QString name = target.mid(folder.size());
    if (name.isEmpty())
        return found;
    // Exactly the names that temporaryNameBeside gives: a 32-bit number in base 36.
    const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QLatin1Char('.') + QRegularExpression::escape(name) +
        QRegularExpression::escape(QLatin1String(temporaryMark)) + QStringLiteral("[0-9a-z]{1,7}")));
    // Hidden is needed because the temporary names start with a dot; without it the listing would
    // miss them on Unix.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (ours.match(entry.fileName()).hasMatch() && !entry.isSymLink())
            found << entry;
    }
    return found;
}

void removeLeftoversBeside(const QString& target, std::optional<uint> owner) {
    for (const QFileInfo& entry : leftoversBeside(target)) {
        // A file that cannot be removed simply stays, without any report.
        if (!owner || entry.ownerId() == *owner)
            QFile::remove(entry.filePath());
    }
}

qint64 bytesWrittenBeside(const QString& target) {
    qint64 bytes = 0;
    // The sum covers all matching files, so a leftover from an earlier run counts too unless it
    // was removed before the work began.
    for (const QFileInfo& entry : leftoversBeside(target))
        bytes += entry.size();
    return bytes;
}

QString inUseReason(const QString& path, const QStringList& params) {
    if (!QFileInfo::exists(path))
        return QString();
    const QString inUse =
        QStringLiteral(
            "La base de données\r\n%1\r\nest utilisée par un autre logiciel : fermez-le avant de la "
            "restaurer. Elle n'a pas été modifiée.")
            .arg(path);
    try {
        // The query's own attachment is left out, as are the engine's system ones. A single other
        // user gives "1", which is reported as in use.
        const QString others = firstValue(path, params,
                                          QStringLiteral("select count(*) from mon$attachments where "
                                                         "mon$attachment_id <> current_connection and "
                                                         "mon$system_flag = 0"));
        return others == QLatin1String("0") ? QString() : inUse;
    } catch (const EIBInterBaseError& error) {
        // Here the attachment itself was refused, so nobody could be counted; the engine's own
        // text is added to the reason.
        if (error.HasErrorCode(iscAlreadyOpened))
            return inUse + QStringLiteral("\r\n\r\n") + error.Message();
        return QString(); // not a database that can be opened: nothing to protect from other users
    }
}

QString restoredDatabaseProblem(const QString& databaseName, const QStringList& params,
                                const QStringList& lines) {
    bool completed = false;
    for (const QString& line : lines) {
        // The completion line may stand anywhere in the output, but must match whole once trimmed.
        if (line.trimmed() == QLatin1String(CompletionLine))
            completed = true;
    }
    const QString incomplete = QStringLiteral(
        "La restauration n'est pas allée à son terme : le fichier de sauvegarde est incomplet ou "
        "endommagé.");
    if (!completed) {
        return lines.isEmpty()
                   ? incomplete
                   : incomplete + QStringLiteral("\r\n\r\nDernière ligne reçue : ") + lines.last().trimmed();
    }
    try {
        const QString mode =
            firstValue(databaseName, params, QStringLiteral("select mon$shutdown_mode from mon$database"));
        // Mode 0 means online; any other value is a shut-down state, in which users could not
        // connect normally.
        if (mode != QLatin1String("0"))
            return incomplete + QStringLiteral("\r\n\r\nLa base restaurée n'est pas en ligne.");
    } catch (const EIBError& error) {
        // A restored database that cannot be opened is a failed restore, whereas inUseReason takes
        // most such failures as nothing to protect.
        return incomplete + QStringLiteral("\r\n\r\n") + error.Message();
    }
    return QString();
}

QString putInPlace(const QString& temporary, const QString& target) {
    std::error_code error;
    // This rename replaces an existing file in one step and reports through the error code instead
    // of throwing. It works only within one file system, which is why the temporary file lies
    // beside its target.
    std::filesystem::rename(platform::filesystemPath(temporary), platform::filesystemPath(target), error);
    if (!error)
        return QString();
    return QStringLiteral("Impossible de remplacer la base de données\r\n%1\r\npar la base restaurée : %2")
        .arg(target, QString::fromLocal8Bit(error.message().c_str()));
}

QString putBackupInPlace(const QString& temporary, const QString& target) {
    std::error_code error;
    std::filesystem::rename(platform::filesystemPath(temporary), platform::filesystemPath(target), error);
    return error ? backupNotReplaced(target, error) : QString();
}

QString backupNotReplaced(const QString& target, const std::error_code& error) {
    QString why;
    // Tested before the error code, because a system may report a rename onto a folder as a
    // refused permission, which the next branch would explain wrongly.
    if (QFileInfo(target).isDir()) {
        why = QStringLiteral("ce nom est celui d'un dossier : donnez un nom de fichier à la sauvegarde.");
    } else if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
               error == std::errc::read_only_file_system) {
        why =
            QStringLiteral("la sauvegarde précédente est protégée en écriture (lecture seule) ou vous n'avez "
                           "pas le droit de la remplacer.");
    } else {
        why = QString::fromLocal8Bit(error.message().c_str());
    }
    return QStringLiteral("Impossible de remplacer la sauvegarde\r\n%1\r\npar la nouvelle sauvegarde : %2\r\n"
                          "La sauvegarde précédente est conservée.")
        .arg(target, why);
}

QString putInPlaceOfNothing(const QString& temporary, const QString& target) {
    if (QFileInfo::exists(target))
        return databaseExistsMessage(target);
    // QFile::rename never replaces an existing file (renameat2 with RENAME_NOREPLACE, or a
    // link, here; MoveFileEx without REPLACE_EXISTING on Windows).
    QFile file(temporary);
    if (file.rename(target))
        return QString();
    // The name may have been taken between the first test and the rename; the user then gets the
    // same message as if it had been there from the start.
    if (QFileInfo::exists(target))
        return databaseExistsMessage(target);
    return QStringLiteral("Impossible de donner son nom à la base restaurée\r\n%1\r\n%2")
        .arg(target, file.errorString());
}

QString finishRestoreBeside(const QString& temporary, const QString& target, const QStringList& params,
                            const QStringList& lines, bool replace) {
    // The check attaches to the temporary file and detaches again before the rename, so the target
    // is untouched until the restored database has proved good.
    QString problem = restoredDatabaseProblem(temporary, params, lines);
    if (problem.isEmpty())
        problem = replace ? putInPlace(temporary, target) : putInPlaceOfNothing(temporary, target);
    // Either failure, of the check or of the rename, ends with the temporary file deleted; with
    // replace, the old database then still has its name.
    if (!problem.isEmpty())
        QFile::remove(temporary);
    return problem;
}

bool isDatabaseExistsRefusal(const QStringList& output) {
    // "database <name> already exists.  To replace it, use the -REP switch"
    static const QRegularExpression refusal(QStringLiteral("already exists\\..*-REP"));
    // Each text is matched alone, so the refusal must stand within one entry; both halves are
    // required, since "already exists" by itself could concern something else.
    for (const QString& text : output) {
        if (refusal.match(text).hasMatch())
            return true;
    }
    return false;
}

QString databaseExistsMessage(const QString& database) {
    return FormatArgs(u_restorestrings::rb_database_to_restore_must_not_exist, {database}) +
           u_restorestrings::rb_keep_you_data;
}

} // namespace restoretarget
