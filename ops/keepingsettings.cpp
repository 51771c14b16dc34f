/*
 * Reads the keeping plan from the user settings, checking each number on its own so that one bad
 * key leaves the others in force.
 */
#include "ops/keepingsettings.h"

#include "settings/settingsfile.h"
#include "settings/usersettings.h"

namespace keepingsettings {

namespace {

int readWithin(const SettingsFile& settings, const char* key, int defaultValue, int lowest, int highest) {
    const int value =
        settings.readInteger(QStringLiteral("Conservation"), QString::fromLatin1(key), defaultValue);
    // An out-of-range value is not clamped: 4000 for JoursToutes gives the default 14, not the
    // limit 3660.
    return value >= lowest && value <= highest ? value : defaultValue;
}

} // namespace

keepingplan::Settings saved() {
    return WithUserSettings([](const SettingsFile& settings) {
        const keepingplan::Settings defaults;
        keepingplan::Settings plan;
        plan.everyCopyDays = readWithin(settings, "JoursToutes", defaults.everyCopyDays, 0, 3660);
        plan.weeklyMonths = readWithin(settings, "MoisHebdomadaire", defaults.weeklyMonths, 0, 1200);
        plan.monthlyYears = readWithin(settings, "AnsMensuelle", defaults.monthlyYears, 0, 100);
        // Read as a number from 0 to 1, so 2 falls back to the default.
        plan.yearlyBeyond = readWithin(settings, "AnnuelleAuDela", defaults.yearlyBeyond ? 1 : 0, 0, 1) == 1;
        return plan;
    });
}

} // namespace keepingsettings
