#pragma once

#include "settings/forminfotypes.h"

#include <QString>

// The folder a TSystemDirectory stands for, with a trailing separator; empty for sdUnknown.
QString SystemDirectoryPath(TSystemDirectory directory);

// The operating system's own folder (C:\Windows\System32\ on Windows), with a trailing separator.
QString SystemRootFolder();
