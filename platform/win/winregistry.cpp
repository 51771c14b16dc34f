#include "platform/win/winregistry.h"

#include <vector>

#include <windows.h>

namespace platform::win {

namespace {

// An open key, closed when it goes out of scope.
class RegistryKey {
public:
    RegistryKey(RegistryHive hive, const std::wstring& keyPath) {
        // RegOpenKeyExW takes a path relative to the hive: a leading backslash would name nothing.
        const std::size_t start = keyPath.find_first_not_of(L'\\');
        const std::wstring subKey = start == std::wstring::npos ? std::wstring() : keyPath.substr(start);
        const HKEY root = hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // Without KEY_WOW64_32KEY a 64-bit build would look in the 64-bit view, where the
        // 32-bit installers' keys are not.
        const REGSAM access = hive == RegistryHive::LocalMachine ? KEY_READ | KEY_WOW64_32KEY : KEY_READ;
        if (RegOpenKeyExW(root, subKey.c_str(), 0, access, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~RegistryKey() {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY handle() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

} // namespace

bool registryKeyExists(RegistryHive hive, const std::wstring& keyPath) {
    return RegistryKey(hive, keyPath).handle() != nullptr;
}

std::optional<std::wstring> readRegistryString(RegistryHive hive, const std::wstring& keyPath,
                                               const std::wstring& valueName) {
    const RegistryKey key(hive, keyPath);
    if (!key.handle())
        return std::nullopt;

    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.handle(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS ||
            !isStringType(type))
            return std::nullopt;

        // One more character than stored: the data need not end with a null.
        const std::size_t characters = (size + sizeof(wchar_t) - 1) / sizeof(wchar_t);
        std::vector<wchar_t> buffer(characters + 1, L'\0');
        DWORD read = static_cast<DWORD>(characters * sizeof(wchar_t));
        const LONG status = RegQueryValueExW(key.handle(), valueName.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &read);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS || !isStringType(type))
            return std::nullopt;
        std::wstring text(buffer.data(), read / sizeof(wchar_t));
        const std::size_t end = text.find(L'\0');
        if (end != std::wstring::npos)
            text.resize(end);
        return text;
    }
    return std::nullopt;
}

} // namespace platform::win
