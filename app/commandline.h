#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line. Without any argument beginning with "--" it
// opens its window as always; otherwise it works without any window:
//   Gardebase --sauvegarde BASE FICHIER [--verifier] [--garder N]
//   Gardebase --help | --version
namespace commandline {

// Exit statuses of a run from the command line.
inline constexpr int Success = 0;
inline constexpr int Failure = 1;
inline constexpr int BadArguments = 2;

struct Request {
    enum Kind { Window, Backup, Help, Version, BadArgumentsGiven };
    Kind kind = Window;
    QString database;   // trimmed, as the window's fields are
    QString backupFile; // trimmed
    bool verify = false;
    int keep = 0;    // dated copies kept; 0: none
    QString problem; // French, for BadArgumentsGiven
};

// Whether the program's arguments (without the program's name) ask for the command line. Qt's
// own options begin with a single "-", and a window's program may be given a file name.
bool wanted(const QStringList& arguments);

Request parse(const QStringList& arguments);

// --help, in French.
QString helpText();

} // namespace commandline
