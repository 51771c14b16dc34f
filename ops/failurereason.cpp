#include "ops/failurereason.h"

#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringList>

#include <utility>

namespace failurereason {

namespace {

struct Sign {
    Cause cause;
    const char* words; // found anywhere in the text, whatever the case
};

// The words of each cause, as the engine, the services, gbak and the system write them. The
// first cause whose words appear wins: a disk that fills during a restore also makes gbak say
// it "failed to create database", a refused connection comes before any other complaint.
const QList<Sign>& signs() {
    static const QList<Sign> list{
        {Cause::WrongPassword, "Your user name and password are not defined"},
        {Cause::ServerUnreachable, "Unable to complete network request to host"},
        {Cause::ServerUnreachable, "Failed to establish a connection"},
        {Cause::ServerUnreachable, "Failed to locate host machine"},
        {Cause::ToolStopped, "s'est arrêté de façon inattendue"},
        {Cause::NotADatabase, "is not a valid database"},
        // A file shorter than the engine's first page.
        {Cause::NotADatabase, "File size is less than expected"},
        {Cause::ReadOnlyDisk, "Read-only file system"},
        {Cause::NameTooLong, "File name too long"},
        {Cause::DiskFull, "No space left on device"},
        {Cause::DiskFull, "free disk space exhausted"},
        // The messages of Windows, in English and in French.
        {Cause::DiskFull, "There is not enough space on the disk"},
        {Cause::DiskFull, "Espace insuffisant sur le disque"},
        {Cause::FileInUse, "Database already opened with engine instance"},
        {Cause::FileInUse, "lock time-out on wait transaction"},
        {Cause::FileInUse, "being used by another process"},
        {Cause::FileInUse, "utilisé par un autre processus"},
        {Cause::NoRights, "Permission denied"},
        {Cause::NoRights, "no permission for"},
        {Cause::NoRights, "Access is denied"},
        {Cause::NoRights, "Accès refusé"},
        {Cause::NotABackup, "expected backup description record"},
        {Cause::DamagedBackup, "Expected database description record"},
        {Cause::DamagedBackup, "Expected XDR record length"},
        {Cause::DamagedBackup, "expected data attribute"},
        {Cause::DamagedBackup, "unexpected end of file on backup file"},
        {Cause::MalformedText, "Malformed string"},
    };
    return list;
}

bool has(const QString& text, const char* words) {
    return text.contains(QString::fromUtf8(words), Qt::CaseInsensitive);
}

// Every cause that has a sentence, in the order they are looked for in a text of the program's own.
constexpr Cause KnownCauses[] = {
    Cause::DiskFull,        Cause::FileInUse,     Cause::NoRights,          Cause::NotABackup,
    Cause::DamagedBackup,   Cause::WrongPassword, Cause::ServerUnreachable, Cause::GbakMissing,
    Cause::DatabaseMissing, Cause::NotADatabase,  Cause::ReadOnlyDisk,      Cause::MalformedText,
    Cause::ToolStopped,     Cause::NameTooLong,
};

// An advice to run gbak with one of its switches ("Use -FIX_FSS_DATA option", "To replace it,
// use the -REP switch"): the user runs no gbak by hand.
QString withoutSwitchAdvice(const QString& text) {
    static const QRegularExpression advice(
        QStringLiteral("[ \\t]*(?:to [^.\\n]*,\\s*)?use (?:the )?-[A-Za-z_]+ (?:option|switch)\\.?"),
        QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(advice);
}

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The verification restores the new backup: its words are a restore's, and a backup it cannot
// restore was written incomplete or damaged, whatever the words say of it.
QString verificationReason(const QString& problem) {
    const Cause cause = causeOf(problem, Operation::Restore);
    if (cause == Cause::DamagedBackup || cause == Cause::NotABackup || cause == Cause::MalformedText ||
        problem.contains(QStringLiteral("incomplet ou endommagé"))) {
        return QStringLiteral("la vérification n'a pas pu restaurer la sauvegarde écrite : elle est "
                              "incomplète ou endommagée. La sauvegarde précédente est conservée.");
    }
    // The program's own finding (rows that differ, no temporary folder): its first paragraph.
    const QString first = problem.section(QStringLiteral("\r\n\r\n"), 0, 0).simplified();
    return first.isEmpty() ? first : first.left(1).toLower() + first.mid(1);
}

} // namespace

Cause causeOf(const QString& engineText, Operation operation) {
    for (const Sign& sign : signs()) {
        if (has(engineText, sign.words))
            return sign.cause;
    }
    // A sentence of the program's own that already names the cause (a message shown earlier).
    for (const Cause cause : KnownCauses) {
        if (engineText.contains(frenchText(cause, operation), Qt::CaseInsensitive))
            return cause;
    }
    // gbak says the same two things whether its file was cut short or could not be written:
    // what they mean depends on which way the file goes.
    const bool incomplete = has(engineText, "Backup incomplete") || has(engineText, "Done with volume");
    if (operation == Operation::Backup) {
        // The backup file could not be written to its end: the disk is full, as measured with a
        // full file system (gbak reports nothing else).
        if (incomplete)
            return Cause::DiskFull;
        // The backup file cannot be created where the user put it.
        if (has(engineText, "cannot open backup file"))
            return Cause::NoRights;
        // The database named for the backup is not there (the backup file's own opening says
        // "cannot open backup file").
        if (has(engineText, "error during \"open\" operation") &&
            has(engineText, "No such file or directory"))
            return Cause::DatabaseMissing;
    } else if (incomplete) {
        return Cause::DamagedBackup;
    }
    return Cause::Unknown;
}

QString frenchText(Cause cause, Operation operation) {
    const bool backup = operation == Operation::Backup;
    switch (cause) {
    case Cause::Unknown:
        return QString();
    case Cause::DiskFull:
        return backup ? QStringLiteral("le disque de la sauvegarde est plein : libérez de la place ou "
                                       "choisissez un autre dossier.")
                      : QStringLiteral("le disque de la base de données est plein : libérez de la place ou "
                                       "choisissez un autre dossier.");
    case Cause::FileInUse:
        return QStringLiteral("la base de données est utilisée par un autre programme (Lignorama ou un "
                              "serveur Firebird) : fermez-le puis recommencez.");
    case Cause::NoRights:
        return backup ? QStringLiteral("vous n'avez pas le droit d'écrire dans le dossier de la sauvegarde "
                                       "ou de lire la base de données.")
                      : QStringLiteral("vous n'avez pas le droit d'écrire dans le dossier de la base de "
                                       "données ou de lire la sauvegarde.");
    case Cause::NotABackup:
        return QStringLiteral("le fichier n'est pas une sauvegarde de base de données.");
    case Cause::DamagedBackup:
        return QStringLiteral("la sauvegarde est incomplète ou endommagée : elle ne peut pas être "
                              "restaurée.");
    case Cause::WrongPassword:
        return QStringLiteral("le nom d'utilisateur ou le mot de passe de l'administrateur est refusé par "
                              "le serveur.");
    case Cause::ServerUnreachable:
        return QStringLiteral("le serveur ne répond pas : vérifiez son nom, le réseau et qu'il est démarré.");
    case Cause::GbakMissing:
        return QStringLiteral("le programme gbak est introuvable : installez les outils de Firebird.");
    case Cause::DatabaseMissing:
        return QStringLiteral("la base de données est introuvable : vérifiez son nom et son dossier.");
    case Cause::NotADatabase:
        return QStringLiteral("le fichier nommé n'est pas une base de données Firebird : vérifiez le nom de "
                              "la base.");
    case Cause::ReadOnlyDisk:
        return backup
                   ? QStringLiteral("le disque de la sauvegarde est en lecture seule : choisissez un autre "
                                    "dossier.")
                   : QStringLiteral("le disque de la base de données est en lecture seule : choisissez un "
                                    "autre dossier.");
    case Cause::MalformedText:
        return QStringLiteral(
            "la sauvegarde contient des textes mal codés : elle ne peut pas être restaurée.");
    case Cause::ToolStopped:
        return backup
                   ? QStringLiteral("le programme de sauvegarde s'est arrêté de façon inattendue (arrêté "
                                    "par le système ou en panne) : recommencez la sauvegarde.")
                   : QStringLiteral("le programme de restauration s'est arrêté de façon inattendue (arrêté "
                                    "par le système ou en panne) : recommencez la restauration.");
    case Cause::NameTooLong:
        return backup
                   ? QStringLiteral("le nom de la sauvegarde est trop long : choisissez un nom plus court.")
                   : QStringLiteral("le nom de la base de données est trop long : choisissez un nom plus "
                                    "court.");
    }
    return QString();
}

QString engineWords(const QString& output) {
    static const QRegularExpression gbakError(QStringLiteral("^gbak:\\s*ERROR:\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words;
    const QStringList lines = output.split(QLatin1Char('\n'));
    const bool fromGbak = output.contains(gbakError) || output.contains(QLatin1String("ERROR:"));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (fromGbak) {
            // gbak's output holds its verbose lines too: only the error lines count.
            const qsizetype error = line.indexOf(QLatin1String("ERROR:"));
            if (error < 0)
                continue;
            line = line.mid(error + 6).trimmed();
        } else if (line.startsWith(QLatin1Char('-'))) {
            line = line.mid(1).trimmed();
        }
        if (line.startsWith(QLatin1String("Exiting before completion"), Qt::CaseInsensitive) ||
            line.isEmpty())
            continue;
        line = withoutSwitchAdvice(line).trimmed();
        if (!line.isEmpty())
            words << line.replace(blanks, QStringLiteral(" "));
    }
    return words.join(QLatin1Char(' '));
}

QString reasonFor(const QString& engineText, Operation operation, const QString& fallback) {
    const QString french = frenchText(causeOf(engineText, operation), operation);
    if (!french.isEmpty())
        return french;
    const QString words = engineWords(engineText);
    return words.isEmpty() ? fallback : words;
}

QString shownText(const QString& engineText, Operation operation) {
    const QString french = frenchText(causeOf(engineText, operation), operation);
    const QString detail = withoutSwitchAdvice(engineText).trimmed();
    if (french.isEmpty() || engineText.contains(french, Qt::CaseInsensitive))
        return detail;
    return capitalised(french) + QStringLiteral("\r\n\r\nMessage de Firebird :\r\n") + detail;
}

QString reasonOf(Operation operation, const Evidence& evidence) {
    if (!evidence.verificationProblem.isEmpty())
        return verificationReason(evidence.verificationProblem);
    if (!evidence.firstError.isEmpty())
        return reasonFor(evidence.firstError, operation, evidence.firstError.simplified());
    const QString& output = evidence.output;
    if (causeOf(output, operation) == Cause::Unknown && !evidence.gbak.isEmpty() &&
        programMissing(evidence.gbak))
        return frenchText(Cause::GbakMissing, operation);
    const QString cause = frenchText(causeOf(output, operation), operation);
    if (!cause.isEmpty())
        return cause;
    const QString words = output.contains(QLatin1String("ERROR:")) ? engineWords(output) : QString();
    if (!words.isEmpty())
        return words;
    // The program's own closing lines say that the operation failed, not why.
    const QStringList closing{QString::fromUtf8(backuplog::ErrorsWhileSaving),
                              u_restorestrings::rb_errors_while_restoring,
                              u_restorestrings::rb_restore_not_made};
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && closing.contains(lines.last().trimmed()))
        lines.removeLast();
    return lines.isEmpty() ? QStringLiteral("cause inconnue.") : lines.last().simplified();
}

QString backupPlaceRefusal(const QString& backupFile, const QString& folder) {
    // The tool writes beside the backup under a longer name first: ".<name>.en-cours-<7 characters>".
    constexpr qsizetype TemporaryNameExtra = 18;
    constexpr qsizetype LongestFileName = 255; // bytes, on the file systems in use
    Cause cause = Cause::Unknown;
    if (QFile::encodeName(QFileInfo(backupFile).fileName()).size() + TemporaryNameExtra > LongestFileName)
        cause = Cause::NameTooLong;
    else if (QStorageInfo(folder).isReadOnly())
        cause = Cause::ReadOnlyDisk;
    else if (!QFileInfo(folder).isWritable())
        cause = Cause::NoRights;
    if (cause == Cause::Unknown)
        return FormatArgs(u_restorestrings::rb_cannot_create_file_in_save_directory, {folder});
    return QStringLiteral("Opération impossible : %1\r\n%2\r\nLa sauvegarde existante n'a pas été modifiée.")
        .arg(frenchText(cause, Operation::Backup), QDir::toNativeSeparators(backupFile));
}

QString toolStoppedLine(const QString& program) {
    return QStringLiteral("Le programme %1 s'est arrêté de façon inattendue.")
        .arg(QFileInfo(program).fileName());
}

bool programMissing(const QString& program) {
    if (program.isEmpty())
        return true;
    if (QFileInfo(program).isAbsolute())
        return !QFileInfo(program).isExecutable();
    return QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace failurereason
