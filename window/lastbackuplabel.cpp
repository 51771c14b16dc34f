/*
 * Turns the state of a backup file, or of the copy kept elsewhere, into a French sentence and a
 * flag saying whether it must stand out. The label keeps the typed name; each refresh reads the
 * file again, picks the notice by what the file is, then by its age, and shows it through
 * showNotice(). The describing functions receive the current time as a parameter, so one notice
 * uses a single instant throughout. The clock replaced for tests is shared by all TLastBackupLabel
 * objects.
 */
#include "window/lastbackuplabel.h"

#include "dialogs/readablecolour.h"
#include "ops/automaticbackup.h"
#include "ops/backupfilekind.h"
#include "platform/pathstyle.h"
#include "settings/backupwarning.h"
#include "text/agetext.h"
#include "text/trimmedtext.h"

#include <QFileInfo>

namespace {

std::function<QDateTime()> g_clock;

// An empty function tests as false, which is how the real clock comes back.
QDateTime now() {
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

QString whenText(const QDateTime& written, const QDateTime& now) {
    const QString time = written.toString(QStringLiteral("HH:mm"));
    // Calendar days are counted, not spans of 24 hours: a backup written at 23:50 and read at
    // 00:10 is "hier", though only 20 minutes old. A later date gives a negative count and falls
    // through to the full date.
    const qint64 days = written.date().daysTo(now.date());
    if (days == 0)
        return QStringLiteral("aujourd'hui à ") + time;
    if (days == 1)
        return QStringLiteral("hier à ") + time;
    return QStringLiteral("le %1 à %2").arg(written.toString(QStringLiteral("dd/MM/yyyy")), time);
}

QString moreThanDays(int days) {
    return days == 1 ? QStringLiteral("plus d'un jour") : QStringLiteral("plus de %1 jours").arg(days);
}

} // namespace

LastBackupNotice describeLastBackup(const std::optional<QDateTime>& written, const QDateTime& now,
                                    int warningDays, const QDateTime& unchangedSince) {
    const bool warns = warningDays > 0;
    // A missing backup is reported even when age warnings are off, but then without the alarm.
    if (!written) {
        return warns
                   ? LastBackupNotice{QStringLiteral("Attention : aucune sauvegarde dans ce fichier."), true}
                   : LastBackupNotice{QStringLiteral("Aucune sauvegarde dans ce fichier."), false};
    }
    const QString age = ageText(*written, now);
    // A date ahead of the clock (a clock set wrong, now or then) gives no age: nothing tells
    // whether this backup is recent.
    if (age.isEmpty()) {
        const QString when = whenText(*written, now);
        return warns ? LastBackupNotice{QStringLiteral("Attention : la dernière sauvegarde est datée dans le "
                                                       "futur (%1) : son âge n'est pas connu, vérifiez "
                                                       "l'horloge de l'ordinateur.")
                                            .arg(when),
                                        true}
                     : LastBackupNotice{
                           QStringLiteral("Dernière sauvegarde : %1, une date dans le futur.").arg(when),
                           false};
    }
    const QString when = whenText(*written, now) + QStringLiteral(", ") + age;
    // The limit itself is not yet too old: with 7 days, 604800 seconds pass and 604801 warn. The
    // product is computed in 64 bits because an int would overflow from 24856 days on.
    const auto olderThanWarning = [&](const QDateTime& then) {
        return then.secsTo(now) > qint64(warningDays) * 24 * 3600;
    };
    // An old backup is excused only if the check that found the database unchanged came after it,
    // is not in the future and is itself recent. With a limit of 7 days and a backup 20 days old,
    // a check 2 days ago excuses it; one 10 days ago does not, and the warning below is given.
    if (warns && olderThanWarning(*written) && unchangedSince.isValid() && unchangedSince > *written &&
        unchangedSince <= now && !olderThanWarning(unchangedSince)) {
        return {QStringLiteral("Dernière sauvegarde : %1 ; la base n'a pas changé depuis (constaté %2).")
                    .arg(when, whenText(unchangedSince, now)),
                false};
    }
    if (warns && olderThanWarning(*written)) {
        return {QStringLiteral("Attention : aucune sauvegarde depuis %1 (dernière : %2).")
                    .arg(moreThanDays(warningDays), when),
                true};
    }
    return {QStringLiteral("Dernière sauvegarde : ") + when + QLatin1Char('.'), false};
}

LastBackupNotice describeLastCopy(bool placeChosen, const QString& placeName,
                                  const std::optional<QDateTime>& copied, const QDateTime& now,
                                  int warningDays) {
    // Tested first, so that a copy date is ignored while no place is chosen. Having no place is
    // stated without alarm.
    if (!placeChosen)
        return {QStringLiteral("Aucune copie hors de cet ordinateur."), false};
    // Once a place is chosen, a missing copy warns whatever warningDays is, and so does a date in
    // the future; only the age test below depends on that setting.
    if (!copied || !copied->isValid())
        return {QStringLiteral("Attention : aucune copie hors de cet ordinateur encore (%1).").arg(placeName),
                true};
    const QString age = ageText(*copied, now);
    if (age.isEmpty())
        return {QStringLiteral(
                    "Attention : la dernière copie hors de cet ordinateur est datée dans le futur (%1) : "
                    "vérifiez l'horloge de l'ordinateur.")
                    .arg(whenText(*copied, now)),
                true};
    if (warningDays > 0 && copied->secsTo(now) > qint64(warningDays) * 24 * 3600)
        return {
            // The three values go in with one arg() call: a "%1" inside placeName is then left
            // alone, where chained calls would replace it.
            QStringLiteral("Attention : aucune copie hors de cet ordinateur depuis %1 (dernière : %2, %3).")
                .arg(moreThanDays(warningDays), age, placeName),
            true};
    return {QStringLiteral("Dernière copie hors de cet ordinateur : %1 (%2).").arg(age, placeName), false};
}

void showNotice(QLabel& label, const LastBackupNotice& notice) {
    label.setText(notice.text);
    // Not by its colour alone: the words say it ("Attention", "Aucune sauvegarde") in bold.
    QFont shown = label.font();
    // Set both ways, since the same label goes back to normal weight when a warning ends.
    shown.setBold(notice.warning);
    label.setFont(shown);
    if (notice.warning) {
        QPalette colours = label.palette();
        // The base red is fixed and adjusted to the label's background, so repeated refreshes do
        // not drift from the colour shown before.
        colours.setColor(QPalette::WindowText,
                         readablecolour::readableOn(QColor(160, 30, 20), colours.color(QPalette::Window)));
        label.setPalette(colours);
    } else {
        // An empty palette drops the red and lets the label inherit its colours again.
        label.setPalette(QPalette());
    }
}

LastBackupNotice lastBackupNoticeFor(const QString& backupName, const QDateTime& now, int warningDays) {
    const QString name = TrimmedText(backupName);
    if (name.isEmpty())
        return {};
    // Decided before the file is looked at: such a name belongs to the server, and a lookup on
    // this computer would describe another file or none.
    if (platform::databaseNameForm(name, platform::nativePathStyle()) == platform::DatabaseNameForm::HostPath)
        return {QStringLiteral(
                    "Fichier sur le serveur : la date de sa dernière sauvegarde n'est pas connue ici."),
                false};
    // Only a file that begins as a backup is dated: anything else is said for what it is, and
    // stands out whatever the warning age, since no backup is there.
    using backupfilekind::Kind;
    const auto notBackup = [](const char* text) { return LastBackupNotice{QString::fromUtf8(text), true}; };
    switch (backupfilekind::kindOf(name)) {
    // No file means no backup yet, so the warning setting decides whether it stands out, unlike
    // the cases below that always do.
    case Kind::Missing:
        return describeLastBackup(std::nullopt, now, warningDays);
    case Kind::Backup:
        // The age comes from the file's modification time, so a copy or tool that changes that
        // time changes the age shown.
        return describeLastBackup(QFileInfo(name).lastModified(), now, warningDays,
                                  automaticbackup::unchangedSince(name));
    case Kind::Folder:
        return notBackup("Attention : ce nom est celui d'un dossier, pas d'une sauvegarde.");
    case Kind::Unreadable:
        return notBackup("Attention : ce fichier ne peut pas être lu.");
    case Kind::Empty:
        return notBackup("Attention : ce fichier est vide.");
    case Kind::Database:
        return notBackup("Attention : ce fichier est une base de données, pas une sauvegarde.");
    case Kind::Other:
        break;
    }
    return notBackup("Attention : ce fichier n'est pas une sauvegarde Firebird.");
}

TLastBackupLabel::TLastBackupLabel(QWidget* describedField, QWidget* parent)
    : QLabel(parent), m_describedField(describedField) {
    // The text is shown literally, so a character such as "<" is not taken for markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &TLastBackupLabel::refresh);
    m_minuteTimer.start();
}

// Labels already shown keep their text until their next refresh.
void TLastBackupLabel::setClockForTesting(const std::function<QDateTime()>& clock) {
    g_clock = clock;
}

void TLastBackupLabel::showFor(const QString& backupName) {
    m_backupName = backupName;
    refresh();
}

void TLastBackupLabel::refresh() {
    // The warning age is read at each refresh, so a changed setting shows within a minute. The
    // notice is stored first, which keeps warning() in step with the text.
    m_notice = lastBackupNoticeFor(m_backupName, now(), BackupWarningDays());
    showNotice(*this, m_notice);
    if (m_describedField)
        m_describedField->setAccessibleDescription(m_notice.text);
}
