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

// ISC_PASSWORD=<password> "<gbak>" -C "<backup>" "<database>" -USER <user> -V, both names as
// resolvedLocalName gives them.
GbakCommand GbakRestoreCommand(const QString& gbak, const QString& backupFile, const QString& database,
                               const QString& user, const QString& password);

// A name of a file or a database as the tools must get it. gbak reads any argument that begins
// with "-" as a switch, and the engine resolves a relative path against its own working folder:
// a relative path of this computer (one with a separator and no server part) and any name that
// begins with "-" become the absolute path of that file. An absolute path, a host:path name and
// a bare alias stay as they are.
QString resolvedLocalName(const QString& name);
