#pragma once

#include "ops/schedule.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The automatic backup as the user set it up, and what its last run did.
//
// The schedule is kept in user_config.ini, section "SauvegardeAutomatique", written by the window
// only:
//   Frequence=jour|semaine       absent or empty: no automatic backup
//   Jour=1..7                    with "semaine": Monday is 1
//   Heure=21:00
//   Base=... Fichier=...         what is backed up, and where
//   Verifier=1  Garder=7|calendrier  SeulementSiChangee=1
//
// The last run's outcome is a file of its own beside the settings
// ("derniere-sauvegarde-automatique.json"), written in one step by the scheduled run: the window
// keeps an image of user_config.ini that it rewrites whole, and would otherwise overwrite what a
// run made meanwhile.
namespace automaticbackup {

schedule::Schedule saved();
// False when the settings file cannot be written.
bool remember(const schedule::Schedule& schedule);

struct LastRun {
    enum class Outcome { Succeeded, Unchanged, Failed };
    QDateTime when;
    Outcome outcome = Outcome::Failed;
    QString database;
    QString backupFile;
    // The run's last words: the outcome line, with the reason of a failure, in French.
    QString text;
};

QString lastRunFile();
// Empty when kept, otherwise why, in French.
QString noteLastRun(const LastRun& run);
// None when no automatic run ever ended, or its file cannot be read.
std::optional<LastRun> lastRun();

// When the last automatic run found the database still as the backup `backupFile` holds it (so
// that this backup was then as good as a new one, however old the file); invalid when the last
// run did not, or was about another file.
QDateTime unchangedSince(const QString& backupFile);

} // namespace automaticbackup
