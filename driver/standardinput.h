#pragma once

// Reopens the process's standard input on the null device. The in-process
// Firebird engine asks for the next backup volume on the host's standard input
// when a backup is truncated; with the null device it gets end of file at once
// instead of waiting on the terminal or a pipe nobody writes to.
// Returns false when the null device could not be opened.
bool EnsureStandardInputIsNull();
