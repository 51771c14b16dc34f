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

// Whether the client library that the system provides (found by defaultClientLibraryName) may
// open database files of this computer in-process when its engine is installed. On Windows
// only a client shipped beside the program does; on Linux the distribution's client with its
// engine plays that part.
bool systemClientMayOpenLocalFiles();

// The file name of a Firebird plugin (such as "Engine12") in the client's plugins folder.
QString pluginFileName(const QString& plugin);

} // namespace platform
