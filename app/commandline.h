#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line. Without any argument beginning with "-" it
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
    // Trimmed, as the window's fields are; a file named relative to the working folder by its
    // full name.
    QString database;
    QString backupFile;
    bool verify = false;
    int keep = 0;    // dated copies kept; 0: none
    QString problem; // French, for BadArgumentsGiven
};

// Whether the program's arguments (without the program's name) ask for the command line: any
// argument that begins with "-", so that a mistyped option ("-sauvegarde", "-h") is answered in
// French rather than by an attempt to open the window, which fails without a display. A name
// alone opens the window.
bool wanted(const QStringList& arguments);

Request parse(const QStringList& arguments);

// --help, in French.
QString helpText();

} // namespace commandline
