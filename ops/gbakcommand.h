#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One gbak run: what is started (program and arguments, never a shell), the variables added to
// its environment, and the command line the log shows for it, quoted as a user would type it.
// The password goes to gbak through ISC_PASSWORD in its environment, which only this user can
// read, never as an argument, which every user can read in the process list; the command line
// shows it that way too.
struct GbakCommand {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString commandLine;
};

// ISC_PASSWORD=<password> "<gbak>" -B "<database>" "<backup>" -USER <user> -Z -V
GbakCommand GbakBackupCommand(const QString& gbak, const QString& database, const QString& backupFile,
                              const QString& user, const QString& password);

// ISC_PASSWORD=<password> "<gbak>" -C "<backup>" "<database>" -USER <user> -V
GbakCommand GbakRestoreCommand(const QString& gbak, const QString& backupFile, const QString& database,
                               const QString& user, const QString& password);
