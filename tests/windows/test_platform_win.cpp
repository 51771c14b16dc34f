// Checks the Win32 side of the platform layer against the system it runs on (Wine
// here, Windows as well): the registry written with the registry API and read back,
// the 32-bit view of HKEY_LOCAL_MACHINE, the known folders, the program's version
// resource, the read-only attribute. Prints one line per check; the exit status is 0
// only when every check passed.
#include "platform/foldermatch.h"
#include "platform/programversion.h"
#include "platform/win/winfileattributes.h"
#include "platform/win/winfolders.h"
#include "platform/win/winregistry.h"
#include "platform/win/winversion.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <shellapi.h>

using platform::FileVersion;
using platform::RegistryHive;

namespace {

// Both counters are changed only by check(); main derives the exit status from this one.
int failures = 0;
int checks = 0;

// Converts text for the console, which is written as bytes. The length is passed explicitly, so no
// terminating null is counted or added to the result.
std::string utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is handled apart.
    if (text.empty())
        return std::string();
    // A first call without a buffer returns the size in bytes, which can exceed the number of
    // characters: "é" is one wchar_t but two bytes in UTF-8.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// The quotes keep an empty value, shown as "", apart from a missing one, shown as nothing.
std::string shown(const std::optional<std::wstring>& value) {
    return value ? "\"" + utf8(*value) + "\"" : std::string("nothing");
}

std::string shown(const std::optional<FileVersion>& version) {
    if (!version)
        return "nothing";
    return std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
           std::to_string(version->release) + "." + std::to_string(version->build);
}

// Counts and prints a result but does not stop the run, so code after a failed check must cope
// with that failure.
void check(bool ok, const std::string& what, const std::string& detail = std::string()) {
    ++checks;
    if (!ok)
        ++failures;
    std::printf("%s  %s%s%s\n", ok ? "PASS" : "FAIL", what.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed line by line, so the results so far are not lost if a later call crashes.
    std::fflush(stdout);
}

// 32768 characters is the largest size Windows allows for a variable. The call returns the length
// without the null when the value fits, and 0 when the variable is unset, which gives an empty
// text here.
std::wstring environment(const wchar_t* name) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), DWORD(buffer.size()));
    return length > 0 && length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

// INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit included, so it must be ruled out
// first or a missing path would pass as a folder.
bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Not simply the opposite of isFolder: for a missing path both return false.
bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---------------------------------------------------------------- registry

// A value as Lignorama's and Firebird's installers would write it. view is 0 (the
// default view), KEY_WOW64_32KEY or KEY_WOW64_64KEY.
struct RegistryWrite {
    HKEY root;
    REGSAM view;
    std::wstring key;
    std::wstring name;
    DWORD type;
    // Raw bytes rather than text, so that a value can be written with an unusual type or without
    // its terminating null.
    std::vector<BYTE> data;
};

// The registry counts in bytes: with wchar_t of two bytes, "ab" gives 6 bytes with its null and 4
// without. Reading one character past the text is allowed because c_str() ends with a null.
std::vector<BYTE> stringData(const std::wstring& text, bool withTerminatingNull = true) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + (withTerminatingNull ? 1 : 0)) * sizeof(wchar_t));
}

// Copies the number as it lies in memory, low byte first: 1 becomes 01 00 00 00.
std::vector<BYTE> dwordData(DWORD value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    return std::vector<BYTE>(bytes, bytes + sizeof value);
}

// Creates the key along with any missing parents, then sets one value. The view flag is joined to
// the access rights because it is the opening of the key that chooses between the 32-bit and
// 64-bit registry.
bool write(const RegistryWrite& w) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(w.root, w.key.c_str(), 0, nullptr, 0, KEY_WRITE | w.view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The status is kept until the key is closed, so the handle is released whether or not the
    // value was written.
    const LONG status = RegSetValueExW(key, w.name.c_str(), 0, w.type, w.data.data(), DWORD(w.data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Written without a leading backslash, as the registry API wants it. Several reads below add one,
// to check that the platform layer accepts both forms.
const std::wstring LignoramaPath = L"SOFTWARE\\Lignorama\\Path";
const std::wstring LignoramaSettings = L"SOFTWARE\\Lignorama\\Settings";
const std::wstring FirebirdInstances = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
const std::wstring FirebirdFolder = L"C:\\Program Files (x86)\\Firebird\\Firebird_2_5\\";

// Writes values straight through the registry API, then reads them back through the platform
// layer, so that an error in the layer cannot hide by being made on both sides. The part under
// HKEY_LOCAL_MACHINE needs administrator rights on Windows.
void registry() {
    // NomBase8 is left out on purpose, to leave a gap in the history. NomBase6 gives its length
    // because the text holds nulls: 8 + 1 + 8 + 1 characters and the literal's own final null make
    // 19. The two DefaultInstance values differ so that the text read back tells which view was
    // used.
    const std::vector<RegistryWrite> writes = {
        {HKEY_CURRENT_USER, 0, LignoramaPath, L"PathFileNameBdd", REG_SZ,
         stringData(L"C:\\Généalogie\\Famille.fdb")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase0", REG_SZ, stringData(L"C:\\Bases\\Dupont.fdb")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase1", REG_SZ, stringData(L"")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase2", REG_SZ, stringData(L"C:\\Bases\\Dupont.fdb")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase3", REG_DWORD, dwordData(1)},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase4", REG_EXPAND_SZ,
         stringData(L"%USERPROFILE%\\Bases\\Élodie.fdb")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase5", REG_SZ,
         stringData(L"serveur:C:\\Bases\\x.fdb", false)},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase6", REG_MULTI_SZ,
         stringData(std::wstring(L"C:\\a.fdb\0C:\\b.fdb\0", 19))},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase7", REG_BINARY, {0x43, 0x00, 0x3a, 0x00}},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase9", REG_SZ, stringData(L"D:\\Données\\Neuf.fdb")},
        {HKEY_CURRENT_USER, 0, LignoramaSettings, L"NomBase10", REG_SZ, stringData(L"D:\\Onze.fdb")},
        // Where a 32-bit installer writes on 64-bit Windows ...
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, FirebirdInstances, L"DefaultInstance", REG_SZ,
         stringData(FirebirdFolder)},
        // ... and where a 64-bit one does: another value under the same name.
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, FirebirdInstances, L"DefaultInstance", REG_SZ,
         stringData(L"C:\\Program Files\\Firebird\\Firebird_3_0\\")},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, FirebirdInstances, L"Only64", REG_SZ, stringData(L"64")},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"SOFTWARE\\Gardebase Essai\\Only64", L"v", REG_SZ,
         stringData(L"64")},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"SOFTWARE\\Gardebase Essai\\Only32", L"v", REG_SZ,
         stringData(L"32")},
    };
    // Each write is a check of its own, so a refused write is reported before the reads that
    // depend on it.
    for (const RegistryWrite& w : writes)
        check(write(w), "write " + utf8(w.key) + " " + utf8(w.name));

    struct Read {
        const char* what;
        RegistryHive hive;
        std::wstring key;
        std::wstring name;
        // std::nullopt means that no text may be returned; an empty text means that the value
        // exists and is empty.
        std::optional<std::wstring> expected;
    };
    const RegistryHive user = RegistryHive::CurrentUser;
    const RegistryHive machine = RegistryHive::LocalMachine;
    // Numbers, multi-strings and binary values must read as missing, while an expandable string
    // must come back with %USERPROFILE% still in it. Only64 must not be found, which shows that
    // machine keys are read in the 32-bit view. The last two rows ask for existing values in the
    // wrong hive.
    const std::vector<Read> reads = {
        {"database path", user, L"\\SOFTWARE\\Lignorama\\Path", L"PathFileNameBdd",
         L"C:\\Généalogie\\Famille.fdb"},
        {"key without leading backslash", user, LignoramaPath, L"PathFileNameBdd",
         L"C:\\Généalogie\\Famille.fdb"},
        {"names in another case", user, L"\\software\\LIGNORAMA\\path", L"pathfilenamebdd",
         L"C:\\Généalogie\\Famille.fdb"},
        {"missing value", user, L"\\SOFTWARE\\Lignorama\\Path", L"Absent", std::nullopt},
        {"missing key", user, L"\\SOFTWARE\\Lignorama\\Absent", L"PathFileNameBdd", std::nullopt},
        {"default value never set", user, L"\\SOFTWARE\\Lignorama\\Path", L"", std::nullopt},
        {"history 0", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase0", L"C:\\Bases\\Dupont.fdb"},
        {"history 1, empty", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase1", L""},
        {"history 2, same as 0", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase2",
         L"C:\\Bases\\Dupont.fdb"},
        {"history 3, a number", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase3", std::nullopt},
        {"history 4, expandable, as stored", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase4",
         L"%USERPROFILE%\\Bases\\Élodie.fdb"},
        {"history 5, stored without its null", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase5",
         L"serveur:C:\\Bases\\x.fdb"},
        {"history 6, a multi-string", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase6", std::nullopt},
        {"history 7, binary", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase7", std::nullopt},
        {"history 8, absent", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase8", std::nullopt},
        {"history 9", user, L"\\SOFTWARE\\Lignorama\\Settings", L"NomBase9", L"D:\\Données\\Neuf.fdb"},
        {"Firebird instance, 32-bit view", machine, FirebirdInstances, L"DefaultInstance", FirebirdFolder},
        {"value only in the 64-bit view", machine, FirebirdInstances, L"Only64", std::nullopt},
        {"machine key asked in the user hive", user, FirebirdInstances, L"DefaultInstance", std::nullopt},
        {"user key asked in the machine hive", machine, LignoramaPath, L"PathFileNameBdd", std::nullopt},
    };
    for (const Read& r : reads) {
        const auto value = platform::win::readRegistryString(r.hive, r.key, r.name);
        // Comparing the optionals themselves keeps a missing value different from an empty one.
        check(value == r.expected, std::string("read ") + r.what, shown(value));
    }

    struct Exists {
        const char* what;
        RegistryHive hive;
        std::wstring key;
        bool expected;
    };
    // The parent key was never written by name; it exists because creating its Path subkey made
    // it. Only32 and Only64 were each written in one view, so the pair shows which view is
    // searched.
    const std::vector<Exists> keys = {
        {"Lignorama path key", user, L"\\SOFTWARE\\Lignorama\\Path", true},
        {"Lignorama settings key", user, L"\\SOFTWARE\\Lignorama\\Settings", true},
        {"parent key", user, L"\\SOFTWARE\\Lignorama", true},
        {"missing key", user, L"\\SOFTWARE\\Lignorama\\Absent", false},
        {"Firebird key", machine, FirebirdInstances, true},
        {"key only in the 32-bit view", machine, L"SOFTWARE\\Gardebase Essai\\Only32", true},
        {"key only in the 64-bit view", machine, L"SOFTWARE\\Gardebase Essai\\Only64", false},
    };
    for (const Exists& k : keys) {
        const bool exists = platform::win::registryKeyExists(k.hive, k.key);
        check(exists == k.expected, std::string("key exists: ") + k.what, exists ? "yes" : "no");
    }
}

// ---------------------------------------------------------------- folders

long runProgram(const std::wstring& path, const std::wstring& arguments);

// Relies on wchar_t being 16 bits wide, as it is on Windows. The view does not own the characters,
// so the string passed in must outlive it.
std::u16string_view utf16(const std::wstring& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// Asked by a copy of this program: is it installed inside the user's profile
// folder, as the settings folder's rule sees it? 0 yes, 3 no.
int profileProbe() {
    // The folder functions' results are temporaries that live until the end of this full
    // expression, so the views on them must not be stored for later use.
    const bool inside =
        platform::pathContainsFolder(utf16(platform::win::programFilePath()),
                                     utf16(platform::win::userProfileFolder()), platform::PathStyle::Windows);
    // 3 stays apart from 1, which main returns for failed checks, and from -1, which runProgram
    // returns when it cannot start a program.
    return inside ? 0 : 3;
}

// The rule that keeps the settings beside a program installed in the profile,
// with the folders Windows gives: the program path as the loader wrote it (with
// "\"), the profile folder as the shell gives it.
void programInsideProfile() {
    const std::wstring profile = platform::win::userProfileFolder();
    const std::wstring self = platform::win::programFilePath();
    // Holds only when the tests are started from a folder outside the user's profile.
    check(!platform::pathContainsFolder(utf16(self), utf16(profile), platform::PathStyle::Windows),
          "this program, outside the profile, is not inside it", utf8(self));

    const std::wstring folder = profile + L"\\Outils Généalogie";
    // The result is not checked because the folder may already exist; if it could not be made, the
    // copy below fails and reports it.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\gardebase-sonde.exe";
    // FALSE lets the copy replace one left by an earlier run.
    check(CopyFileW(self.c_str(), copy.c_str(), FALSE) != 0, "copy of this program inside the profile",
          utf8(copy));
    // The copy has to run by itself, since the path being tested is the one Windows gives to the
    // running program.
    check(runProgram(copy, L"--profile-probe") == 0, "a copy inside the profile sees it", utf8(copy));

    std::wstring upper = copy;
    // Changes the text in place, giving for example GARDEBASE-SONDE.EXE. Windows still finds the
    // file, but the program may then see its path in capitals, so the folder comparison must
    // ignore case.
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    check(runProgram(upper, L"--profile-probe") == 0, "started through a path in capitals", utf8(upper));
    // The file goes first, because RemoveDirectoryW removes only an empty folder. runProgram has
    // waited for the copies, as a running program's file cannot be deleted.
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

void folders() {
    struct Folder {
        const char* what;
        std::wstring path;
        const wchar_t* environmentName; // what Wine (and Windows) sets for the same folder
    };
    const Folder known[] = {
        {"profile folder", platform::win::userProfileFolder(), L"USERPROFILE"},
        {"local application data folder", platform::win::localAppDataFolder(), L"LOCALAPPDATA"},
    };
    for (const Folder& f : known) {
        check(!f.path.empty() && isFolder(f.path), std::string(f.what) + " exists", utf8(f.path));
        // The environment gives a second source for the same folder. The comparison is exact, so a
        // difference in case also fails.
        check(f.path == environment(f.environmentName),
              std::string(f.what) + " is " + utf8(f.environmentName), utf8(environment(f.environmentName)));
        // Code that adds a name to these folders, as programInsideProfile does, puts in the
        // backslash itself.
        check(!f.path.empty() && f.path.back() != L'\\', std::string(f.what) + " has no trailing backslash");
    }

    const std::wstring file = platform::win::programFilePath();
    const std::wstring folder = platform::win::programFolder();
    const std::wstring name = L"test_platform_win.exe";
    check(isFile(file), "program file exists", utf8(file));
    // The size test comes first because the pointer arithmetic after it needs a path longer than
    // the name. The backslash just before the name rules out a longer file name that merely ends
    // the same way.
    check(file.size() > name.size() &&
              _wcsicmp(file.c_str() + file.size() - name.size(), name.c_str()) == 0 &&
              file[file.size() - name.size() - 1] == L'\\',
          "program file is this program");
    // Unlike the profile folders, this one must end with a backslash: versionResource adds a file
    // name directly to it.
    check(!folder.empty() && folder.back() == L'\\' && isFolder(folder),
          "program folder ends with a backslash", utf8(folder));
    // The folder must be the start of the file's path, and what follows must hold no other
    // backslash, so the file lies directly in that folder and not deeper.
    check(folder + file.substr(folder.size()) == file &&
              file.find(L'\\', folder.size()) == std::wstring::npos,
          "program folder holds the program file");
}

// ---------------------------------------------------------------- version resource

// The text of one entry of the French strings block of a program's version resource.
std::wstring versionString(const std::wstring& programFile, const std::wstring& name) {
    DWORD ignored = 0;
    // A size of 0 means that the file has no version resource or cannot be read; either way the
    // function returns an empty text.
    const DWORD size = GetFileVersionInfoSizeW(programFile.c_str(), &ignored);
    std::vector<BYTE> data(size);
    void* text = nullptr;
    UINT length = 0;
    // The order matters: the block must be loaded before it can be searched. The pointer found
    // leads into data, so the text is copied out before data is destroyed.
    if (size == 0 || !GetFileVersionInfoW(programFile.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), (L"\\StringFileInfo\\040C04B0\\" + name).c_str(), &text, &length) ||
        !text)
        return std::wstring();
    std::wstring value(static_cast<const wchar_t*>(text), length);
    // The length reported can include the terminating null, which would make a comparison with a
    // plain literal fail. Cutting at the first null turns the four characters of "1.0" and its
    // null into three.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// Runs a program and gives its exit status, or -1 when it cannot run.
long runProgram(const std::wstring& path, const std::wstring& arguments = std::wstring()) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The quotes keep a path with spaces, such as the one in "Outils Généalogie", together as
    // argv[0], so the arguments begin at argv[1]. CreateProcessW may write into the command line,
    // so it needs a buffer that can be changed, not a literal.
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    // Stays in place when the program has not ended after 60 seconds. long has 32 bits on Windows,
    // so the value is returned as -1, just as for a program that could not start.
    DWORD status = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return long(status);
}

void versionResource() {
    const auto own = platform::programFileVersion();
    // The expected numbers come from macros set by the build, while the actual ones are read from
    // the running program's resource.
    const FileVersion project{GARDEBASE_VERSION_MAJOR, GARDEBASE_VERSION_MINOR, GARDEBASE_VERSION_RELEASE,
                              GARDEBASE_VERSION_BUILD};
    check(own == project,
          "version of a program built with gardebase.rc is the project's " GARDEBASE_VERSION_TEXT,
          shown(own));

    const std::wstring self = platform::win::programFilePath();
    const std::wstring description = versionString(self, L"FileDescription");
    check(description == L"Sauvegarde et restauration des bases Lignorama", "French file description",
          utf8(description));
    // The empty wide literal in front makes the compiler join the narrow version text to it as
    // wide text.
    check(versionString(self, L"FileVersion") == L"" GARDEBASE_VERSION_TEXT, "file version text");
    // With index -1 and no arrays the call only counts the icons, so there is no handle to
    // release.
    const UINT icons = ExtractIconExW(self.c_str(), -1, nullptr, nullptr, 0);
    check(icons >= 1, "program icon present", std::to_string(icons) + " icon(s)");

    const std::wstring bare = platform::win::programFolder() + L"version_probe_bare.exe";
    const auto bareVersion = platform::win::fileVersionOf(bare);
    // The file's existence is part of the check, as a probe that was not built would also have no
    // version and would pass for the wrong reason.
    check(isFile(bare) && !bareVersion, "a program built without gardebase.rc has no version",
          shown(bareVersion));
    // Starts the probe so that it looks for the resource in itself, which fileVersionOf, reading
    // it from outside, does not test.
    const long status = runProgram(bare);
    check(status == 0, "that program finds no version resource in itself (No build information available)",
          "exit status " + std::to_string(status));
}

// ---------------------------------------------------------------- read-only attribute

bool createFile(const std::wstring& path) {
    // CREATE_ALWAYS empties an existing file, but Windows refuses it when that file is read-only,
    // hidden or system, so each case below resets the attributes before it ends.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with a null handle.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, "fdb", 3, &written, nullptr) && written == 3;
    CloseHandle(file);
    return ok;
}

void readOnlyAttribute() {
    // MAX_PATH + 1 is the longest result GetTempPathW gives. The path ends with a backslash, so
    // file names are added to it directly.
    std::vector<wchar_t> temp(MAX_PATH + 1);
    const DWORD length = GetTempPathW(DWORD(temp.size()), temp.data());
    const std::wstring folder(temp.data(), length);
    check(length > 0 && isFolder(folder), "temporary folder", utf8(folder));

    struct Case {
        const char* what;
        DWORD attributes;
    };
    // The third case leaves no attribute once read-only is removed; the last checks that clearing
    // a file that is already writable succeeds and changes nothing.
    const Case cases[] = {
        {"read-only, hidden, archive",
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {"read-only, system", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM},
        {"read-only alone", FILE_ATTRIBUTE_READONLY},
        {"hidden, archive, writable", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string what = c.what;
        const std::wstring path = folder + L"Généalogie " + std::to_wstring(++index) + L".fdb";
        // A file that cannot be prepared counts as one failure, and the remaining cases still run.
        if (!createFile(path) || !SetFileAttributesW(path.c_str(), c.attributes)) {
            check(false, what + ": file prepared");
            continue;
        }
        // Read back instead of taken from the case, as the system may add attributes of its own,
        // such as archive on a new file. The expected result is worked out from this value.
        const DWORD before = GetFileAttributesW(path.c_str());
        check((before & c.attributes) == c.attributes, what + ": attributes set", std::to_string(before));

        const bool readOnly = (c.attributes & FILE_ATTRIBUTE_READONLY) != 0;
        check(platform::win::isReadOnly(path) == readOnly, what + ": read-only seen");
        check(platform::win::clearReadOnly(path), what + ": cleared");
        const DWORD after = GetFileAttributesW(path.c_str());
        // Only the read-only bit goes: read-only, hidden and archive are 1 + 2 + 32 = 35, which
        // must become 34.
        DWORD expected = before & ~DWORD(FILE_ATTRIBUTE_READONLY);
        // Windows reports a file without attributes as FILE_ATTRIBUTE_NORMAL, never as 0.
        if (expected == 0)
            expected = FILE_ATTRIBUTE_NORMAL;
        check(after == expected, what + ": other attributes kept",
              std::to_string(before) + " -> " + std::to_string(after));
        check(!platform::win::isReadOnly(path), what + ": no longer read-only");

        // A read-only file cannot be deleted, so the attributes are reset first, even when
        // clearing them has just failed.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }

    const std::wstring missing = folder + L"absent-gardebase.fdb";
    // The attributes returned for a missing file have the read-only bit set, so this fails if the
    // error value is taken for real attributes.
    check(!platform::win::isReadOnly(missing), "missing file is not read-only");
    check(!platform::win::clearReadOnly(missing) && !isFile(missing),
          "missing file: nothing cleared, nothing made");
}

} // namespace

int main(int argc, char* argv[]) {
    // Must come before the checks: a copy started as a probe would otherwise run them all and
    // start further copies of itself.
    if (argc > 1 && std::string(argv[1]) == "--profile-probe")
        return profileProbe();
    registry();
    folders();
    programInsideProfile();
    versionResource();
    readOnlyAttribute();
    std::printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
