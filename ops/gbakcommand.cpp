#include "ops/gbakcommand.h"

namespace {

const QString PasswordVariable = QStringLiteral("ISC_PASSWORD");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QProcessEnvironment passwordEnvironment(const QString& password) {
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
    command.arguments = {QStringLiteral("-B"),    database, backupFile,
                         QStringLiteral("-USER"), user,     QStringLiteral("-Z"),
                         QStringLiteral("-V")};
    command.environment = passwordEnvironment(password);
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

GbakCommand GbakRestoreCommand(const QString& gbak, const QString& backupFile, const QString& database,
                               const QString& user, const QString& password) {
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
