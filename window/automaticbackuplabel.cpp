/*
 * Puts the state of the scheduled backup into one French sentence and keeps it current in a label.
 * The describing functions take the schedule, the last run and the time as arguments, so the same
 * input gives the same text; only refresh() reads the settings and the clock. It runs once at
 * construction and then at each tick of a one-minute timer.
 */
#include "window/automaticbackuplabel.h"

#include "ops/outcomeline.h"

namespace {

QString dayName(int dayOfWeek) {
    static const char* const names[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                        "vendredi", "samedi", "dimanche"};
    // Days run from 1, Monday, to 7: 3 reads names[2], "mercredi". A number outside that range
    // gives an empty name instead of reading past the table.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(names[dayOfWeek - 1]) : QString();
}

QString dateAndTime(const QDateTime& when) {
    return QStringLiteral("le %1 à %2")
        .arg(when.toString(QStringLiteral("dd/MM/yyyy")), when.toString(QStringLiteral("HH:mm")));
}

// The run's last line without what marks it as a failure, and without a final full stop: the
// sentence it goes into ends it.
QString reasonOf(const QString& text) {
    // The failure mark goes first, since "Erreur : " is only recognised at the very start: the
    // mark followed by "Erreur : disque plein." becomes "disque plein".
    QString reason = text.trimmed();
    if (reason.startsWith(outcomeline::FailureMark))
        reason = reason.mid(outcomeline::FailureMark.size()).trimmed();
    const QString error = QStringLiteral("Erreur : ");
    if (reason.startsWith(error))
        reason = reason.mid(error.size()).trimmed();
    // Takes off final full stops one by one but leaves an ellipsis: "fin.." becomes "fin",
    // "fin..." stays.
    while (reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QStringLiteral("...")))
        reason.chop(1);
    return reason;
}

} // namespace

QString scheduleText(const schedule::Schedule& schedule) {
    const QString time = schedule.time.toString(QStringLiteral("HH:mm"));
    switch (schedule.frequency) {
    case schedule::Frequency::Daily:
        return QStringLiteral("chaque jour à %1").arg(time);
    case schedule::Frequency::Weekly:
        return QStringLiteral("chaque %1 à %2").arg(dayName(schedule.dayOfWeek), time);
    case schedule::Frequency::Off:
        break;
    }
    // Off has no wording of its own and gives an empty text.
    return {};
}

QString automaticFailureText(const automaticbackup::LastRun& run) {
    const QString reason = reasonOf(run.text);
    // Without a reason the colon goes too, so the sentence ends right after the time. The single
    // arg() call keeps a "%2" inside the reason from being filled in.
    return QStringLiteral("Attention : la dernière sauvegarde automatique a échoué %1%2.")
        .arg(dateAndTime(run.when), reason.isEmpty() ? QString() : QStringLiteral(" : ") + reason);
}

// Off is settled first, so an old failure is no longer shown once the backup is disabled. A
// failure then replaces the whole description and is the only case that raises the warning flag.
LastBackupNotice describeAutomaticBackup(const schedule::Schedule& schedule,
                                         const std::optional<automaticbackup::LastRun>& last,
                                         const QDateTime& now) {
    if (schedule.frequency == schedule::Frequency::Off)
        return {QStringLiteral("Sauvegarde automatique : désactivée."), false};
    const QDateTime next = schedule::nextRun(schedule, now);
    if (last && last->outcome == automaticbackup::LastRun::Outcome::Failed) {
        return {automaticFailureText(*last) +
                    (next.isValid() ? QStringLiteral(" Prochaine : %1.").arg(dateAndTime(next)) : QString()),
                true};
    }
    QString text = QStringLiteral("Sauvegarde automatique : ") + scheduleText(schedule);
    // Without a valid next run this part is left out, here as in the failure text.
    if (next.isValid())
        text += QStringLiteral(" ; prochaine ") + dateAndTime(next);
    if (last) {
        // Failed has already returned above, so whatever is not Unchanged reads as a success.
        text += last->outcome == automaticbackup::LastRun::Outcome::Unchanged
                    ? QStringLiteral(" ; dernière : base inchangée ")
                    : QStringLiteral(" ; dernière : réussie ");
        text += dateAndTime(last->when);
    }
    return {text + QLatin1Char('.'), false};
}

TAutomaticBackupLabel::TAutomaticBackupLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The timer is needed because time passing is enough to make the text stale: the next run
    // becomes a past one while nothing in the window changes.
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &TAutomaticBackupLabel::refresh);
    m_minuteTimer.start();
    // The first tick comes only after a minute; without this call the label would be empty until
    // then.
    refresh();
}

// Reads the saved schedule and last run afresh at each call, so a caller that has just changed
// either can call it to show the result at once.
void TAutomaticBackupLabel::refresh() {
    const LastBackupNotice notice = describeAutomaticBackup(
        automaticbackup::saved(), automaticbackup::lastRun(), QDateTime::currentDateTime());
    m_warning = notice.warning;
    showNotice(*this, notice);
    setAccessibleName(notice.text);
}
