#pragma once

#include <QString>

// Whether two names reach the same file of this computer, whatever their spelling: another
// path to it, a link, or a server name ("localhost:/...", "127.0.0.1/3050:/...") whose
// server is this computer.
namespace samefile {

// The path on this computer of the file that a database name names; empty when the name
// leaves it to a server to resolve (an alias) or names a file of another computer.
QString localFileOf(const QString& databaseName);

// Whether host (a name or an address, without port) is this computer.
bool isThisComputer(const QString& host);

// Whether both files exist and are one and the same file (links and other spellings
// resolved).
bool sameFile(const QString& first, const QString& second);

} // namespace samefile
