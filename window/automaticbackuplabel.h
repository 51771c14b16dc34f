#pragma once

#include "ops/automaticbackup.h"
#include "ops/schedule.h"
#include "window/lastbackuplabel.h"

#include <QLabel>
#include <QTimer>

#include <optional>

// "chaque jour à 21:00", "chaque lundi à 07:05"; empty when off.
QString scheduleText(const schedule::Schedule& schedule);

// What a failed automatic run says, in plain words: "Attention : la dernière sauvegarde
// automatique a échoué le 17/12/2026 à 21:00 : <reason>." The reason is the run's last line,
// without its cross and its "Erreur : ".
QString automaticFailureText(const automaticbackup::LastRun& run);

// The line about the automatic backup, read at `now`: off; or when it runs, when it runs next and
// what its last run did ("réussie", "base inchangée"). A failed last run stands out and comes
// first, since a backup that no longer happens is what the user must not miss.
LastBackupNotice describeAutomaticBackup(const schedule::Schedule& schedule,
                                         const std::optional<automaticbackup::LastRun>& last,
                                         const QDateTime& now);

// The line under the copy off this computer's: the automatic backup as it is set up and as its
// last run went.
class TAutomaticBackupLabel : public QLabel {
    Q_OBJECT

public:
    explicit TAutomaticBackupLabel(QWidget* parent = nullptr);

    bool warning() const { return m_warning; }

public slots:
    // After the dialog, and every minute: the next run moves on, a scheduled run ends meanwhile.
    void refresh();

private:
    QTimer m_minuteTimer;
    bool m_warning = false;
};
