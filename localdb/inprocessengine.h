#pragma once

#include <QString>

// Whether the Firebird client in use can open database files in-process.
namespace inprocessengine {

// A Firebird 3 or later client can when its provider list names one of the
// local engines (Engine12, Engine13, Engine14).
bool providersNameALocalEngine(const QString& providers);

// An older client can only when it is the embedded library itself.
bool isEmbeddedLibrary(const QString& libraryFile);

// Asks the loaded client (loading it if needed). Raises EIBClientError when the
// client library cannot be loaded.
bool clientCanOpenFilesInProcess();

} // namespace inprocessengine
