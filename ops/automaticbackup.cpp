/*
 * Keeps the automatic backup's schedule in the user settings and the result of its last run in a
 * separate JSON file. remember() and saved() are a pair: one writes each value in the form the
 * other reads back, and a missing or malformed frequency, day or hour falls back to a default
 * instead of failing. noteLastRun() and lastRun() pair up in the same way around lastRunFile().
 * unchangedSince() rests on that last result alone and opens neither the backup nor the database.
 */
#include "ops/automaticbackup.h"

#include "settings/settingsfile.h"
#include "settings/usersettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace automaticbackup {

namespace {

const QString Section = QStringLiteral("SauvegardeAutomatique");
const QString ByCalendar = QStringLiteral("calendrier");

// remember() stores this text and saved() compares against it, so changing a word here would make
// schedules already stored with the old one read as Off.
QString frequencyText(schedule::Frequency frequency) {
    switch (frequency) {
    case schedule::Frequency::Daily:
        return QStringLiteral("jour");
    case schedule::Frequency::Weekly:
        return QStringLiteral("semaine");
    case schedule::Frequency::Off:
        break;
    }
    // Off has no word of its own: saved() matches the empty text to neither frequency and so reads
    // it back as Off.
    return {};
}

// lastRun() looks for the first two texts only and takes anything else as Failed, so an unknown
// word never passes for a success.
QString outcomeText(LastRun::Outcome outcome) {
    switch (outcome) {
    case LastRun::Outcome::Succeeded:
        return QStringLiteral("reussie");
    case LastRun::Outcome::Unchanged:
        return QStringLiteral("inchangee");
    case LastRun::Outcome::Failed:
        break;
    }
    return QStringLiteral("echec");
}

} // namespace

schedule::Schedule saved() {
    return WithUserSettings([](SettingsFile& settings) {
        schedule::Schedule kept;
        const QString frequency = settings.readString(Section, QStringLiteral("Frequence"), QString());
        kept.frequency = frequency == frequencyText(schedule::Frequency::Daily) ? schedule::Frequency::Daily
                         : frequency == frequencyText(schedule::Frequency::Weekly)
                             ? schedule::Frequency::Weekly
                             : schedule::Frequency::Off;
        const int day = settings.readInteger(Section, QStringLiteral("Jour"), 1);
        // A day outside 1 to 7, such as 0 or 8, becomes 1.
        kept.dayOfWeek = day >= 1 && day <= 7 ? day : 1;
        const QTime time = QTime::fromString(settings.readString(Section, QStringLiteral("Heure"), QString()),
                                             QStringLiteral("HH:mm"));
        // An absent or malformed hour, such as 25:00, parses to an invalid time and leaves the
        // default that Schedule gives itself.
        if (time.isValid())
            kept.time = time;
        kept.database = settings.readString(Section, QStringLiteral("Base"), QString());
        kept.backupFile = settings.readString(Section, QStringLiteral("Fichier"), QString());
        kept.verify = settings.readBool(Section, QStringLiteral("Verifier"), true);
        const QString keep = settings.readString(Section, QStringLiteral("Garder"), QString());
        kept.keepByCalendar = keep == ByCalendar;
        // The text 7 gives a count of 7; the calendar word sets the flag with a count of 0; absent
        // or non-numeric text also gives 0, which is what toInt() returns on failure.
        kept.keep = kept.keepByCalendar ? 0 : keep.toInt();
        kept.onlyIfChanged = settings.readBool(Section, QStringLiteral("SeulementSiChangee"), true);
        return kept;
    });
}

bool remember(const schedule::Schedule& kept) {
    return WithUserSettings([&kept](SettingsFile& settings) {
        try {
            {
                // One rewrite of the file for the whole schedule.
                const SettingsFile::HeldWrites held(settings);
                settings.writeString(Section, QStringLiteral("Frequence"), frequencyText(kept.frequency));
                settings.writeInteger(Section, QStringLiteral("Jour"), kept.dayOfWeek);
                settings.writeString(Section, QStringLiteral("Heure"),
                                     kept.time.toString(QStringLiteral("HH:mm")));
                settings.writeString(Section, QStringLiteral("Base"), kept.database);
                settings.writeString(Section, QStringLiteral("Fichier"), kept.backupFile);
                settings.writeInteger(Section, QStringLiteral("Verifier"), kept.verify ? 1 : 0);
                // One key holds both choices: with the calendar flag set, the count beside it is
                // not stored and comes back as 0.
                settings.writeString(Section, QStringLiteral("Garder"),
                                     kept.keepByCalendar ? ByCalendar : QString::number(kept.keep));
                settings.writeInteger(Section, QStringLiteral("SeulementSiChangee"),
                                      kept.onlyIfChanged ? 1 : 0);
            }
            // Called after the hold's scope has closed but still inside the try, so an exception
            // from this write becomes false for the caller.
            settings.writeHeldChanges();
            return true;
        } catch (...) {
            return false;
        }
    });
}

QString lastRunFile() {
    // The name is appended as it is, so SettingsFolder() has to end with a separator.
    return SettingsFolder() + QStringLiteral("derniere-sauvegarde-automatique.json");
}

QString noteLastRun(const LastRun& run) {
    QJsonObject object;
    object.insert(QStringLiteral("when"), run.when.toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("outcome"), outcomeText(run.outcome));
    object.insert(QStringLiteral("database"), run.database);
    object.insert(QStringLiteral("backupFile"), run.backupFile);
    object.insert(QStringLiteral("text"), run.text);
    QSaveFile file(lastRunFile());
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // open or write leaves the previous result readable.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 || !file.commit())
        return QStringLiteral("le résultat de la sauvegarde automatique n'a pas pu être écrit dans %1 (%2)")
            .arg(lastRunFile(), file.errorString());
    return {};
}

std::optional<LastRun> lastRun() {
    QFile file(lastRunFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that is not JSON yields an empty object; its missing date is then invalid, and the
    // check below returns none.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    LastRun run;
    run.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    if (!run.when.isValid())
        return std::nullopt;
    const QString outcome = object.value(QStringLiteral("outcome")).toString();
    run.outcome = outcome == outcomeText(LastRun::Outcome::Succeeded)   ? LastRun::Outcome::Succeeded
                  : outcome == outcomeText(LastRun::Outcome::Unchanged) ? LastRun::Outcome::Unchanged
                                                                        : LastRun::Outcome::Failed;
    run.database = object.value(QStringLiteral("database")).toString();
    run.backupFile = object.value(QStringLiteral("backupFile")).toString();
    run.text = object.value(QStringLiteral("text")).toString();
    return run;
}

// The paths are compared in absolute form, so a relative name matches the full one if it resolves
// to it from the current folder. A last run that succeeded or failed gives an invalid date even
// for the same file.
QDateTime unchangedSince(const QString& backupFile) {
    const std::optional<LastRun> last = lastRun();
    if (!last || last->outcome != LastRun::Outcome::Unchanged ||
        QFileInfo(last->backupFile).absoluteFilePath() != QFileInfo(backupFile).absoluteFilePath())
        return {};
    return last->when;
}

} // namespace automaticbackup
