#include "settings/usersettings.h"

#include "platform/fileattributes.h"
#include "platform/foldermatch.h"
#include "platform/systemfolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <memory>

namespace {

const QString parametresSection = QStringLiteral("parametres");
const QString settingsFileName = QStringLiteral("user_config") + QStringLiteral(".ini");

// A damaged "Count" must not make the program build millions of empty items.
constexpr int maximumListItems = 65536;

std::unique_ptr<SettingsFile> g_userSettings;
std::optional<SettingsLocations> g_testLocations;
QString g_cachedAppDataFolder;

SettingsLocations currentLocations() {
    if (g_testLocations)
        return *g_testLocations;
    return SettingsLocations{platform::programFilePath(), platform::programFolder(),
                             platform::userProfileFolder(), platform::localAppDataFolder(),
                             platform::nativePathStyle()};
}

QString withTrailingSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// The stamps tell when the file was made and last opened; a file that cannot be
// written must not stop the program from starting.
void stampQuietly(SettingsFile& settings, const QString& stamp) {
    try {
        {
            const SettingsFile::HeldWrites oneRewrite(settings);
            if (!settings.sectionExists(parametresSection))
                settings.writeString(parametresSection, QStringLiteral("creation ini"), stamp);
            settings.writeString(parametresSection, QStringLiteral("lancement"), stamp);
        }
        settings.writeHeldChanges();
    } catch (const ESettingsWriteError&) {
    }
}

std::u16string_view utf16(const QString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// How many items a list section can stand for: as many as it has entries besides
// "Count", or up to its highest "L<n>" key (no leading zeros), whichever is more.
int listEntries(const SettingsFile& settings, const QString& section) {
    const QStringList keys = settings.keyNames(section);
    int highest = int(keys.size()) - (settings.keyExists(section, QStringLiteral("Count")) ? 1 : 0);
    for (const QString& key : keys) {
        if (key.size() < 2 || !key.at(1).isDigit() || key.at(1) == u'0' ||
            !key.startsWith(u'L', Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(1).toInt(&ok, 10);
        if (ok && n > highest)
            highest = n;
    }
    return highest;
}

// The shipped default becomes the user's own file: it must be writable even when
// the copy kept a read-only attribute from the program's folder.
void seedFromProgramFolder(const QString& target) {
    const QString shipped = currentLocations().programFolder + settingsFileName;
    if (QFileInfo(shipped).isFile()) {
        if (QFile::copy(shipped, target) && platform::isReadOnly(target))
            platform::clearReadOnly(target);
    }
}

// A file that could not be read is about to be replaced by the defaults; a copy
// is kept beside it so that nothing the user had is lost.
void keepUnreadableCopy(const SettingsFile& settings) {
    if (settings.loadProblem().isEmpty() || !QFileInfo(settings.fileName()).isFile())
        return;
    const QString copy = settings.fileName() + QStringLiteral(".illisible");
    QFile::remove(copy);
    QFile::copy(settings.fileName(), copy);
}

} // namespace

SettingsFile* UserSettings() {
    return g_userSettings.get();
}

QString SettingsFolder() {
    const SettingsLocations locations = currentLocations();
    const QString programFolder = withTrailingSeparator(locations.programFolder);

    QString folder;
    if (platform::pathContainsFolder(utf16(locations.programFilePath), utf16(locations.userProfileFolder),
                                     locations.style)) {
        folder = programFolder;
    } else {
        if (g_cachedAppDataFolder.isEmpty()) {
            const QString applicationName = QFileInfo(locations.programFilePath).completeBaseName();
            g_cachedAppDataFolder =
                withTrailingSeparator(locations.localAppDataFolder) + applicationName + u'/';
        }
        folder = g_cachedAppDataFolder;
    }

    if (!QFileInfo(folder).isDir()) {
        const bool made =
            locations.style == platform::PathStyle::Windows ? QDir().mkdir(folder) : QDir().mkpath(folder);
        if (!made)
            folder = programFolder;
    }
    return folder;
}

QString UserSettingsFileName() {
    return SettingsFolder() + settingsFileName;
}

QString SettingsStampText() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return QStringLiteral("le ") + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(now.time(), QLocale::LongFormat);
}

SettingsFile* OpenUserSettings() {
    if (g_userSettings)
        return g_userSettings.get();

    const QString fileName = UserSettingsFileName();
    if (!QFileInfo::exists(fileName))
        seedFromProgramFolder(fileName);

    g_userSettings = std::make_unique<SettingsFile>(fileName);
    keepUnreadableCopy(*g_userSettings);

    stampQuietly(*g_userSettings, SettingsStampText());
    return g_userSettings.get();
}

void ReleaseUserSettings() {
    g_userSettings.reset();
}

bool FlushUserSettings(SettingsFile* settings) {
    if (settings == nullptr)
        return false;
    try {
        const QString fileName = settings->fileName();
        if (QFileInfo::exists(fileName) && platform::isReadOnly(fileName) &&
            !platform::clearReadOnly(fileName))
            return false;
        settings->updateFile(true);
        return true;
    } catch (...) {
        return false;
    }
}

int ReadSettingInteger(const QString& section, const QString& key, int defaultValue) {
    if (!g_userSettings)
        return 0;
    return g_userSettings->readInteger(section, key, defaultValue);
}

void ReadSettingString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& value) {
    if (g_userSettings)
        value = g_userSettings->readString(section, key, defaultValue);
}

void WriteSettingString(const QString& section, const QString& key, const QString& value) {
    if (g_userSettings)
        g_userSettings->writeString(section, key, value);
}

void WriteSettingInteger(const QString& section, const QString& key, int value) {
    if (g_userSettings)
        g_userSettings->writeInteger(section, key, value);
}

bool ReadSettingsList(const SettingsFile* settings, const QString& section, QStringList& list) {
    if (settings == nullptr || !settings->sectionExists(section))
        return false;
    list.clear();
    try {
        // A damaged "Count" cannot make the list grow beyond what the section holds:
        // the list is written back at closing.
        const int count = std::min({settings->readInteger(section, QStringLiteral("Count"), 0),
                                    listEntries(*settings, section), maximumListItems});
        for (int i = 1; i <= count; ++i)
            list.append(settings->readString(section, QStringLiteral("L%1").arg(i), QString()));
    } catch (...) {
        // keep what was read so far
    }
    return true;
}

void WriteSettingsList(SettingsFile* settings, const QString& section, const QStringList& list) {
    if (settings == nullptr)
        return;
    {
        const SettingsFile::HeldWrites oneRewrite(*settings);
        settings->eraseSection(section);
        for (qsizetype i = 0; i < list.size(); ++i)
            settings->writeString(section, QStringLiteral("L%1").arg(i + 1), list.at(i));
        settings->writeInteger(section, QStringLiteral("Count"), int(list.size()));
    }
    settings->writeHeldChanges();
}

void SetSettingsLocationsForTesting(const std::optional<SettingsLocations>& locations) {
    g_testLocations = locations;
    g_cachedAppDataFolder.clear();
}
