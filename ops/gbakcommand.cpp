#include "ops/gbakcommand.h"

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

GbakCommand GbakBackupCommand(const QString& gbak, const QString& database, const QString& backupFile,
                              const QString& user, const QString& password) {
    GbakCommand command;
    command.program = gbak;
    // gbak spells the password switch of a backup -PAS.
    command.arguments = {
        QStringLiteral("-B"),   database, backupFile,           QStringLiteral("-USER"), user,
        QStringLiteral("-PAS"), password, QStringLiteral("-Z"), QStringLiteral("-V")};
    command.commandLine = QStringList{quoted(gbak),
                                      QStringLiteral("-B"),
                                      quoted(database),
                                      quoted(backupFile),
                                      QStringLiteral("-USER"),
                                      user,
                                      QStringLiteral("-PAS"),
                                      password,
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
    command.arguments = {QStringLiteral("-C"),
                         backupFile,
                         database,
                         QStringLiteral("-USER"),
                         user,
                         QStringLiteral("-PASS"),
                         password,
                         QStringLiteral("-V")};
    command.commandLine = QStringList{quoted(gbak),
                                      QStringLiteral("-C"),
                                      quoted(backupFile),
                                      quoted(database),
                                      QStringLiteral("-USER"),
                                      user,
                                      QStringLiteral("-PASS"),
                                      password,
                                      QStringLiteral("-V")}
                              .join(QLatin1Char(' '));
    return command;
}
