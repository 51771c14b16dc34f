#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// File name of the gbak tool: "gbak.exe" on Windows, "gbak" elsewhere.
QString gbakProgramName();

// Client libraries looked for beside the program, in order of preference.
QStringList clientLibrariesBesideProgram();

// The client library's file name when the program has none of its own.
QString defaultClientLibraryName();

} // namespace platform
