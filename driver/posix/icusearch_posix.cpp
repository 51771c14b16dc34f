#include "driver/icusearch.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

using DlopenFunction = void* (*)(const char*, int);

DlopenFunction systemDlopen() {
    static const auto function = reinterpret_cast<DlopenFunction>(dlsym(RTLD_NEXT, "dlopen"));
    return function;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int findIcu(dl_phdr_info* info, size_t, void* data) {
    const char* path = info->dlpi_name;
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash || !startsWith(slash + 1, "libicuuc.so."))
        return 0;
    *static_cast<std::string*>(data) = std::string(path, slash);
    return 1;
}

std::string loadedIcuFolder() {
    std::string folder;
    dl_iterate_phdr(findIcu, &folder);
    return folder;
}

// Read once: the toolkit loads its ICU with the program, before the engine asks for one.
const std::string& icuFolder() {
    static const std::string folder = loadedIcuFolder();
    return folder;
}

} // namespace

namespace icusearch {

std::string requestedFile(const char* name, const std::string& icuFolder) {
    if (!name || icuFolder.empty() || std::strchr(name, '/'))
        return {};
    if (!startsWith(name, "libicuuc.so.") && !startsWith(name, "libicui18n.so."))
        return {};
    return icuFolder + '/' + name;
}

} // namespace icusearch

std::string ShortenEngineIcuSearch() {
    return icuFolder();
}

// Every library load of the process comes here first (the program exports this name, so the
// engine's own calls bind to it); all but the engine's ICU guesses go on unchanged.
extern "C" void* dlopen(const char* name, int mode) noexcept {
    const DlopenFunction load = systemDlopen();
    if (name && startsWith(name, "libicu")) {
        const std::string file = icusearch::requestedFile(name, icuFolder());
        if (!file.empty())
            return load(file.c_str(), mode);
    }
    return load(name, mode);
}
