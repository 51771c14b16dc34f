#pragma once

#include <QString>

// Which gbak to run when an operation cannot use the server's own services: the one of the
// registered Firebird server, else the one beside this program, else the bare program name,
// which the system looks for on its search path. Never empty; asked anew for every operation.
QString FindGbak();

// The same search with the program's folder given (with its trailing separator).
QString FindGbak(const QString& programFolder);
