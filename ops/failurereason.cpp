#include "ops/failurereason.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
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
    };
    return list;
}

bool has(const QString& text, const char* words) {
    return text.contains(QString::fromUtf8(words), Qt::CaseInsensitive);
}

} // namespace

Cause causeOf(const QString& engineText, Operation operation) {
    for (const Sign& sign : signs()) {
        if (has(engineText, sign.words))
            return sign.cause;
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

bool programMissing(const QString& program) {
    if (program.isEmpty())
        return true;
    if (QFileInfo(program).isAbsolute())
        return !QFileInfo(program).isExecutable();
    return QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace failurereason
