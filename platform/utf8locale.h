#pragma once

namespace platform {

// Makes the program's character set UTF-8 when the environment names none (no LANG at all, as
// under cron or systemd, or LANG=C): file names are UTF-8 everywhere in the program, and the
// engine converts them to the locale's character set before it opens a file, which fails on the
// first accented letter when that set is ASCII. Also put in the environment, so that gbak and
// the restore helper read names the same way. Call first thing in main(), before any library
// reads the locale.
void useUtf8CharacterSet();

} // namespace platform
