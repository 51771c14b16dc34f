#pragma once

namespace platform {

// The two hives the program reads.
enum class RegistryHive { CurrentUser, LocalMachine };

} // namespace platform
