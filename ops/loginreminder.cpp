#include "ops/loginreminder.h"

#include "ops/automaticbackup.h"
#include "ops/backupfilekind.h"
#include "ops/backupnames.h"
#include "ops/backuprecord.h"
#include "ops/outcomeline.h"
#include "ops/secondplacesettings.h"
#include "platform/pathstyle.h"
#include "settings/backupwarning.h"
#include "settings/settingsfile.h"
#include "settings/usersettings.h"
#include "text/trimmedtext.h"

#include <QFileInfo>

namespace loginreminder {

namespace {

const QString WhatToDo = QStringLiteral("Ouvrez Gardebase pour faire une sauvegarde.");

// The backup whose age matters: the automatic backup's file when one is set, otherwise the
// name the window's backup field held when it was last closed (the window keeps its fields in
// its own section of the settings, under the control's name).
QString watchedBackup(const schedule::Schedule& automatic) {
    if (automatic.frequency != schedule::Frequency::Off)
        return automatic.backupFile;
    const QString field = WithUserSettings([](SettingsFile& settings) {
        return settings.readString(QStringLiteral("FMain"), QStringLiteral("edNomSauv"), QString());
    });
    const QString name = TrimmedText(field);
    return name.isEmpty() ? QString() : backupnames::absoluteName(name);
}

bool olderThan(const QDateTime& then, const QDateTime& now, int days) {
    return then.secsTo(now) > qint64(days) * 24 * 3600;
}

QString moreThanDays(int days) {
    return days == 1 ? QStringLiteral("plus d'un jour") : QStringLiteral("plus de %1 jours").arg(days);
}

// The reason kept with a failed run, without the outcome line's mark and "Erreur : ".
QString failureText(const QString& text) {
    const QString prefix = outcomeline::failure(QString());
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

// What is wrong with the backup `file`, empty when nothing; title gets the notification's title.
// `unchangedSince`: when a run last found the database unchanged since that backup.
QString backupProblem(const QString& file, const QDateTime& unchangedSince, const QDateTime& now,
                      int warningDays, QString& title) {
    // A file on a server cannot be looked at from here.
    if (file.isEmpty() ||
        platform::databaseNameForm(file, platform::nativePathStyle()) == platform::DatabaseNameForm::HostPath)
        return {};
    using backupfilekind::Kind;
    switch (backupfilekind::kindOf(file)) {
    case Kind::Backup:
        break;
    case Kind::Missing:
        title = QStringLiteral("Aucune sauvegarde");
        return QStringLiteral("Aucune sauvegarde dans %1.").arg(file);
    case Kind::Unreadable:
        title = QStringLiteral("Sauvegarde illisible");
        return QStringLiteral("La sauvegarde %1 ne peut pas être lue.").arg(file);
    case Kind::Folder:
    case Kind::Empty:
    case Kind::Database:
    case Kind::Other:
        title = QStringLiteral("Aucune sauvegarde");
        return QStringLiteral("%1 n'est pas une sauvegarde.").arg(file);
    }
    const QDateTime written = QFileInfo(file).lastModified();
    // A backup that its last verification found bad, or whose bytes are no longer those its
    // record holds, is no good backup, however recent.
    switch (backuprecord::verdictOf(file).state) {
    case backuprecord::State::FoundBad:
        title = QStringLiteral("Sauvegarde défectueuse");
        return QStringLiteral("La vérification de la dernière sauvegarde (du %1) a échoué.")
            .arg(backuprecord::shownDate(written));
    case backuprecord::State::Modified:
        title = QStringLiteral("Sauvegarde défectueuse");
        return QStringLiteral("La dernière sauvegarde (du %1) a changé depuis qu'elle a été faite : elle est "
                              "peut-être endommagée.")
            .arg(backuprecord::shownDate(written));
    case backuprecord::State::NeverVerified:
        break;
    case backuprecord::State::Verified:
        // A database that has not changed needs no newer backup: the age that matters is the
        // last time a run found it so.
        if (unchangedSince.isValid() && unchangedSince > written && unchangedSince <= now &&
            !olderThan(unchangedSince, now, warningDays))
            return {};
        break;
    }
    // A date ahead of the clock gives no age: nothing to say about it here.
    if (olderThan(written, now, warningDays)) {
        title = QStringLiteral("Sauvegarde trop ancienne");
        return QStringLiteral("Aucune sauvegarde depuis %1 (dernière : le %2).")
            .arg(moreThanDays(warningDays), backuprecord::shownDate(written));
    }
    return {};
}

QString copyProblem(const QDateTime& now, int warningDays, QString& title) {
    const secondplace::Place place = secondplacesettings::saved();
    if (!place.wanted())
        return {};
    const QDateTime copied = secondplacesettings::lastGoodCopy();
    if (!copied.isValid()) {
        title = QStringLiteral("Aucune copie hors de cet ordinateur");
        return QStringLiteral("Aucune copie hors de cet ordinateur n'a encore été faite (%1).")
            .arg(secondplace::shownPlace(place));
    }
    if (olderThan(copied, now, warningDays)) {
        title = QStringLiteral("Copie hors de cet ordinateur trop ancienne");
        return QStringLiteral("Aucune copie hors de cet ordinateur depuis %1 (dernière : le %2, %3).")
            .arg(moreThanDays(warningDays), backuprecord::shownDate(copied), secondplace::shownPlace(place));
    }
    return {};
}

} // namespace

std::optional<Reminder> due(const QDateTime& now) {
    const schedule::Schedule automatic = automaticbackup::saved();
    const QString backup = watchedBackup(automatic);
    Reminder reminder;
    QStringList titles;
    if (automatic.frequency != schedule::Frequency::Off) {
        const std::optional<automaticbackup::LastRun> last = automaticbackup::lastRun();
        // A backup written since (from the window) has made up for it.
        const bool madeUp = backupfilekind::kindOf(backup) == backupfilekind::Kind::Backup && last &&
                            QFileInfo(backup).lastModified() > last->when;
        if (last && last->outcome == automaticbackup::LastRun::Outcome::Failed && !madeUp) {
            titles << QStringLiteral("La sauvegarde automatique a échoué");
            reminder.lines << QStringLiteral("La sauvegarde automatique du %1 a échoué : %2")
                                  .arg(backuprecord::shownDate(last->when), failureText(last->text));
        }
    }
    // 0 turns the warnings about age off, as in the window.
    const int warningDays = BackupWarningDays();
    if (warningDays > 0) {
        QString title;
        QString problem =
            backupProblem(backup, automaticbackup::unchangedSince(backup), now, warningDays, title);
        if (!problem.isEmpty()) {
            titles << title;
            reminder.lines << problem;
        }
        problem = copyProblem(now, warningDays, title);
        if (!problem.isEmpty()) {
            titles << title;
            reminder.lines << problem;
        }
    }
    if (reminder.lines.isEmpty())
        return std::nullopt;
    reminder.title = titles.first();
    reminder.lines << WhatToDo;
    return reminder;
}

} // namespace loginreminder
