#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line. Without any argument beginning with "-" it
// opens its window as always; otherwise it works without any window:
//   Gardebase --sauvegarde BASE FICHIER [--verifier] [--garder N|calendrier] [--copie-vers DOSSIER]
//             [--attendre MINUTES] [--seulement-si-changee] [--detail]
//   Gardebase --sauvegarde ... --automatique      (the run the system's scheduler starts)
//   Gardebase --restauration BASE FICHIER [--mettre-de-cote] [--detail]
//   Gardebase --verifier-fichier FICHIER [--detail]
//   Gardebase --rappel
//   Gardebase --help | --version
namespace commandline {

// Exit statuses of a run from the command line.
inline constexpr int Success = 0;
inline constexpr int Failure = 1;
inline constexpr int BadArguments = 2;

inline constexpr int MaximumWaitMinutes = 240;

struct Request {
    enum Kind { Window, Backup, Restore, VerifyFile, Reminder, Help, Version, BadArgumentsGiven };
    Kind kind = Window;
    // Trimmed, as the window's fields are; a file named relative to the working folder by its
    // full name. For a restore, `database` is the database to create; for a verification of a
    // file, only backupFile is given.
    QString database;
    QString backupFile;
    bool verify = false; // backup: the new backup is restored on trial before it replaces the old
    int keep = 0;        // backup: dated copies kept; 0: none
    // Backup: the dated copies kept by the calendar of the settings instead of a number.
    bool keepByCalendar = false;
    // Backup: the folder a proven copy goes to as well; empty: the second place of the settings.
    QString copyTo;
    // Backup: a database that another program holds is tried again each minute for this long.
    int waitMinutes = 0;
    // Backup: a database of this computer still as its last verified backup holds it is not
    // backed up again.
    bool onlyIfChanged = false;
    // Backup: the run is the automatic backup's, started by the system's scheduler: its outcome
    // is kept for the window and the check at login, and a failure is told on the desktop.
    bool automatic = false;
    // Restore: an existing database of this computer is moved aside rather than refused, as the
    // window does once the user has said so.
    bool setAside = false;
    // gbak's and the engine's own lines are printed too; without it the output says only what
    // the program does, short enough for a log file.
    bool detail = false;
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
