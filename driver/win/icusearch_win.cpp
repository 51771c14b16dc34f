#include "driver/icusearch.h"

// The Windows engine ships its ICU beside itself and finds it at its first guess.
std::string ShortenEngineIcuSearch() {
    return {};
}

namespace icusearch {
std::string requestedFile(const char*, const std::string&) {
    return {};
}
} // namespace icusearch
