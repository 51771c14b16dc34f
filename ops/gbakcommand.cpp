/*
 * Turns the names and account of a backup or a restore into one gbak run, in two parallel forms:
 * the argument list to execute and the text to log. Both builders pass the password through the
 * same helpers, which keep it out of the argument list; only the restore first sends its names
 * through resolvedLocalName. Nothing is started here.
 */
#include "ops/gbakcommand.h"

#include "platform/pathstyle.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString PasswordVariable = QStringLiteral("ISC_PASSWORD");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QProcessEnvironment passwordEnvironment(const QString& password) {
    // Starts empty, so it holds this one variable and not a copy of the current process's
    // environment.
    QProcessEnvironment environment;
    environment.insert(PasswordVariable, password);
    return environment;
}

QString passwordAssignment(const QString& password) {
    return PasswordVariable + QLatin1Char('=') + password;
}

} // namespace

GbakCommand GbakBackupCommand(const QString& gbak, const QString& database, const QString& backupFile,
                              const QString& user, const QString& password) {
    GbakCommand command;
    command.program = gbak;
    // gbak takes the source before the target: the database comes first here, the backup first in
    // a restore.
    command.arguments = {QStringLiteral("-B"),    database, backupFile,
                         QStringLiteral("-USER"), user,     QStringLiteral("-Z"),
                         QStringLiteral("-V")};
    command.environment = passwordEnvironment(password);
    // Built separately from the arguments, so a switch changed in one list must be changed in the
    // other, or the log shows a command that was not run. The quotes belong to this text only; in
    // the argument list they would become part of the names.
    command.commandLine = QStringList{passwordAssignment(password),
                                      quoted(gbak),
                                      QStringLiteral("-B"),
                                      quoted(database),
                                      quoted(backupFile),
                                      QStringLiteral("-USER"),
                                      user,
                                      QStringLiteral("-Z"),
                                      QStringLiteral("-V")}
                              .join(QLatin1Char(' '));
    return command;
}

GbakCommand GbakRestoreCommand(const QString& gbak, const QString& backupFileName,
                               const QString& databaseName, const QString& user, const QString& password) {
    const QString backupFile = resolvedLocalName(backupFileName);
    const QString database = resolvedLocalName(databaseName);
    GbakCommand command;
    command.program = gbak;
    // "-C": create the database; gbak refuses when it exists, wherever it lives, so a restore
    // never replaces a database, even one that this computer cannot see.
    command.arguments = {QStringLiteral("-C"),    backupFile, database,
                         QStringLiteral("-USER"), user,       QStringLiteral("-V")};
    command.environment = passwordEnvironment(password);
    command.commandLine = QStringList{passwordAssignment(password),
                                      quoted(gbak),
                                      QStringLiteral("-C"),
                                      quoted(backupFile),
                                      quoted(database),
                                      QStringLiteral("-USER"),
                                      user,
                                      QStringLiteral("-V")}
                              .join(QLatin1Char(' '));
    return command;
}

QString resolvedLocalName(const QString& name) {
    const platform::PathStyle style = platform::nativePathStyle();
    // "data/base.fdb" passes both tests; plain "base" has no separator and may be an alias, so it
    // is left alone.
    const bool relativePath =
        platform::databaseNameForm(name, style) == platform::DatabaseNameForm::ServerAlias &&
        platform::containsSeparator(name, style);
    if (!relativePath && !name.startsWith(QLatin1Char('-')))
        return name;
    // With /home/a as the current folder, "-x.fbk" becomes "/home/a/-x.fbk", which no longer
    // begins like a switch.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
}
