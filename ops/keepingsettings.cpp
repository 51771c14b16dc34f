#include "ops/keepingsettings.h"

#include "settings/settingsfile.h"
#include "settings/usersettings.h"

#include <memory>

namespace keepingsettings {

namespace {

int readWithin(const SettingsFile& settings, const char* key, int defaultValue, int lowest, int highest) {
    const int value =
        settings.readInteger(QStringLiteral("Conservation"), QString::fromLatin1(key), defaultValue);
    return value >= lowest && value <= highest ? value : defaultValue;
}

} // namespace

keepingplan::Settings saved() {
    // The shared image when it is open, otherwise the file itself.
    std::unique_ptr<SettingsFile> ownImage;
    const SettingsFile* settings = UserSettings();
    if (settings == nullptr) {
        ownImage = std::make_unique<SettingsFile>(UserSettingsFileName());
        settings = ownImage.get();
    }
    const keepingplan::Settings defaults;
    keepingplan::Settings plan;
    plan.everyCopyDays = readWithin(*settings, "JoursToutes", defaults.everyCopyDays, 0, 3660);
    plan.weeklyMonths = readWithin(*settings, "MoisHebdomadaire", defaults.weeklyMonths, 0, 1200);
    plan.monthlyYears = readWithin(*settings, "AnsMensuelle", defaults.monthlyYears, 0, 100);
    plan.yearlyBeyond = readWithin(*settings, "AnnuelleAuDela", defaults.yearlyBeyond ? 1 : 0, 0, 1) == 1;
    return plan;
}

} // namespace keepingsettings
