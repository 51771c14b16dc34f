#pragma once

#include "ops/secondplace.h"

#include <QDateTime>

// The second place as user_config.ini keeps it, section "Copie":
//   Dossier=/media/marie/SAUVEGARDES/Gardebase   the folder; absent or empty: no second place
//   Volume=uuid:...  NomVolume=SAUVEGARDES  RacineVolume=/media/marie/SAUVEGARDES
//                    the disk it is on, found again wherever it is mounted
//   Garder=7         the dated copies kept there; absent: by the calendar of "Conservation"
//   SilenceMaxSecondes=60   how long a copy may go without progress before it is given up
//   DerniereCopie=2026-12-17T21:04:05   the last proven copy, for the window's line
namespace secondplacesettings {

secondplace::Place saved();
// Keeps place (an empty folder forgets the second place). False when the file cannot be written.
bool remember(const secondplace::Place& place);

int silenceLimitMs();

// The second place's folder as found now; empty when there is none or its disk is not there.
QString foundFolder();

// Whether file lies in the second place (its folder as found now): a restore brings such a copy
// back to this computer first.
bool holds(const QString& file);

QDateTime lastGoodCopy();
void noteGoodCopy(const QDateTime& when);

} // namespace secondplacesettings
