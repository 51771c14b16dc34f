#include "platform/utf8locale.h"

namespace platform {

// Windows gives names to the engine in UTF-8 itself (the UTF-8 file name parameter), whatever
// the session's code page: nothing to change.
void useUtf8CharacterSet() {}

} // namespace platform
