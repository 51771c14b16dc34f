/*
 * Reads and writes the second place's settings, kept in one section of the user settings, and
 * answers where that place is right now. Nothing is cached here: saved reads the settings on each
 * call, foundFolder looks for the saved place among the volumes mounted at that moment, and holds
 * compares a file's folder with that answer.
 */
#include "ops/secondplacesettings.h"

#include "ops/keepingsettings.h"
#include "ops/samefile.h"
#include "ops/secondplacecopy.h"
#include "settings/settingsfile.h"
#include "settings/usersettings.h"

#include <QFileInfo>

#include <functional>
#include <memory>

namespace secondplacesettings {

namespace {

const QString Section = QStringLiteral("Copie");

} // namespace

secondplace::Place saved() {
    return WithUserSettings([](SettingsFile& settings) {
        secondplace::Place place;
        place.folder = settings.readString(Section, QStringLiteral("Dossier"), QString());
        place.volumeId = settings.readString(Section, QStringLiteral("Volume"), QString());
        place.volumeName = settings.readString(Section, QStringLiteral("NomVolume"), QString());
        place.volumeRoot = settings.readString(Section, QStringLiteral("RacineVolume"), QString());
        // The default -1 lies outside the accepted range, so an absent count and one above
        // MaximumKept both fall to the calendar rule, while 0 is a valid count.
        const int keep = settings.readInteger(Section, QStringLiteral("Garder"), -1);
        if (keep >= 0 && keep <= datedcopies::MaximumKept)
            place.keep = datedcopies::Keeping::newest(keep);
        else
            place.keep = datedcopies::Keeping::byThe(keepingsettings::saved());
        return place;
    });
}

bool remember(const secondplace::Place& place) {
    return WithUserSettings([&place](SettingsFile& settings) {
        try {
            {
                // One rewrite of the file for the whole place.
                const SettingsFile::HeldWrites held(settings);
                settings.writeString(Section, QStringLiteral("Dossier"), place.folder);
                settings.writeString(Section, QStringLiteral("Volume"), place.volumeId);
                settings.writeString(Section, QStringLiteral("NomVolume"), place.volumeName);
                settings.writeString(Section, QStringLiteral("RacineVolume"), place.volumeRoot);
                // Only the choice of the calendar is kept here, as an emptied count; saved takes
                // the calendar itself from keepingsettings.
                if (place.keep.byCalendar)
                    settings.writeString(Section, QStringLiteral("Garder"), QString());
                else
                    settings.writeInteger(Section, QStringLiteral("Garder"), place.keep.count);
            }
            // Runs after the inner scope has released held, yet still inside the try, so that an
            // exception here is answered as false too.
            settings.writeHeldChanges();
            return true;
        } catch (...) {
            return false;
        }
    });
}

int silenceLimitMs() {
    const int seconds = WithUserSettings([](SettingsFile& settings) {
        return settings.readInteger(Section, QStringLiteral("SilenceMaxSecondes"),
                                    secondplacecopy::DefaultSilenceLimitMs / 1000);
    });
    // Accepts one second to one day: 90 gives 90000 ms, 0 gives the default 60000. The upper bound
    // keeps the product within an int.
    return seconds >= 1 && seconds <= 24 * 3600 ? seconds * 1000 : secondplacecopy::DefaultSilenceLimitMs;
}

QString foundFolder() {
    const secondplace::Place place = saved();
    return place.wanted() ? secondplace::find(place, platform::mountedVolumes()).folder : QString();
}

bool holds(const QString& file) {
    const QString folder = foundFolder();
    // Only the file's immediate parent is compared: a file in a subfolder of the place answers
    // false.
    return !folder.isEmpty() && samefile::sameFile(QFileInfo(file).absolutePath(), folder);
}

QDateTime lastGoodCopy() {
    return WithUserSettings([](SettingsFile& settings) {
        // An absent or malformed date gives an invalid QDateTime, which callers must expect.
        return QDateTime::fromString(settings.readString(Section, QStringLiteral("DerniereCopie"), QString()),
                                     Qt::ISODate);
    });
}

void noteGoodCopy(const QDateTime& when) {
    WithUserSettings([&when](SettingsFile& settings) {
        try {
            settings.writeString(Section, QStringLiteral("DerniereCopie"), when.toString(Qt::ISODate));
        } catch (...) {
            // A date that cannot be kept spoils no copy.
        }
        return 0;
    });
}

} // namespace secondplacesettings
