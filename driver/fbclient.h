#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Firebird {
class IMaster;
}

// The Firebird client library, loaded at run time once for the whole process.
namespace fbclient {

// The master interface of the client library; loads the library on first use.
// Raises EIBClientError when the library or its entry point cannot be found.
Firebird::IMaster* master();

// The file that was (or would be) loaded: a client library beside the program,
// otherwise the name the program answers (ClientLibraryName).
QString libraryFileToLoad();

// The file actually loaded, empty before the first master().
QString loadedLibraryFile();

// The client's version, major << 8 | minor (0x0300 for Firebird 3.0).
unsigned clientVersion();

// The SQL code of an error status vector (isc_sqlcode), 0 when unknown.
int sqlCode(const intptr_t* statusVector);

// The client's configuration folder (firebird.conf, fbintl.conf, ...): the system's own, which
// this program reads and never writes.
QString configurationFolder();

// The configured provider list ("Remote, Engine12, Loopback" by default).
QString configuredProviders();

// The local engines (Engine12, Engine13, Engine14) that a provider list names, in its order.
QStringList localEnginesIn(const QString& providers);

// Whether the client opens database files in-process: a local engine that its provider list
// names has its plugin in the client's plugins folder. Raises EIBClientError when the client
// library cannot be loaded.
bool opensFilesInProcess();

// The client library puts handlers of its own for SIGINT and SIGTERM in place at its first
// attachment in the process, successful or not, once; those shut its engine down at once, under
// a running backup. This makes it do so now, by an attachment to a file that does not exist
// through a provider that does not exist either, so that handlers installed afterwards stay in
// place. Does nothing when the library cannot be loaded.
void letClientInstallSignalHandlers();

// Loads the client library and starts its in-process engine (its plugin loaded, its
// configuration read) by a services attachment of that engine alone, detached at once: nothing
// is opened, nothing asked of a server. Does nothing when the client has no engine in-process or
// cannot be loaded.
void startInProcessEngine();

} // namespace fbclient
