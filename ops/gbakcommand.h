#pragma once

#include <QString>
#include <QStringList>

// One gbak run: what is started (program and arguments, never a shell) and the command line
// the log shows for it, quoted as a user would type it.
struct GbakCommand {
    QString program;
    QStringList arguments;
    QString commandLine;
};

// "<gbak>" -B "<database>" "<backup>" -USER <user> -PAS <password> -Z -V
GbakCommand GbakBackupCommand(const QString& gbak, const QString& database, const QString& backupFile,
                              const QString& user, const QString& password);

// "<gbak>" -C "<backup>" "<database>" -USER <user> -PASS <password> -V
GbakCommand GbakRestoreCommand(const QString& gbak, const QString& backupFile, const QString& database,
                               const QString& user, const QString& password);
