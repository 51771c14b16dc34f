#include "localdb/childrestore.h"

#include "localdb/childprocess.h"
#include "localdb/iblocalerrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace childrestore {

namespace {
// How often a silent helper is checked for a stop request.
constexpr int StopCheckMs = 50;
} // namespace

QString helperProgramFrom(const QString& programFolder) {
    const QDir program(programFolder);
    // Where the installation puts the program's helpers, relative to the program so that a moved
    // or staged tree still finds it; then beside the program, as the build leaves it.
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(GARDEBASE_HELPERS_FROM_PROGRAM)));
    return QStandardPaths::findExecutable(QStringLiteral("gardebase-restore"), {installed, program.path()});
}

QString helperProgram() {
    return helperProgramFrom(QCoreApplication::applicationDirPath());
}

ServiceRunner::Work restoreWork(const QString& backupFile, const QString& databasePath,
                                const std::atomic_bool& stop) {
    return [backupFile, databasePath, &stop](const std::function<void(const QString&)>& emitLine) {
        const QString program = helperProgram();
        if (program.isEmpty())
            throw EIBLocalException(QStringLiteral("Le programme gardebase-restore est introuvable parmi "
                                                   "les fichiers de Gardebase : réinstallez Gardebase."));
        QProcess helper;
        helper.setStandardInputFile(QProcess::nullDevice());
        // A helper left alone when this program is killed would go on writing, and holding
        // the files it inherited (the database this program had open among them).
        PrepareChild(helper);
        helper.start(program, {backupFile, databasePath}, QIODevice::ReadOnly);
        if (!helper.waitForStarted(-1))
            throw EIBLocalException(helper.errorString());
        AdoptStartedChild(helper);
        for (;;) {
            while (helper.canReadLine())
                emitLine(QString::fromUtf8(helper.readLine()).chopped(1));
            if (stop) {
                helper.kill();
                helper.waitForFinished(-1);
                throw EIBLocalException(QStringLiteral("Restauration arrêtée."));
            }
            if (helper.state() == QProcess::NotRunning)
                break;
            helper.waitForReadyRead(StopCheckMs);
        }
        const QByteArray rest = helper.readAllStandardOutput();
        if (!rest.isEmpty())
            emitLine(QString::fromUtf8(rest));
        if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
            const QString text = QString::fromUtf8(helper.readAllStandardError()).trimmed();
            throw EIBLocalException(text.isEmpty() ? helper.errorString() : text);
        }
    };
}

} // namespace childrestore
