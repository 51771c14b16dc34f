#include "localdb/inprocessengine.h"

#include "driver/fbclient.h"

namespace inprocessengine {

bool providersNameALocalEngine(const QString& providers) {
    return !fbclient::localEnginesIn(providers).isEmpty();
}

bool isEmbeddedLibrary(const QString& libraryFile) {
    // The file name after the last separator of either style: the older clients are Windows ones.
    const qsizetype slash =
        qMax(libraryFile.lastIndexOf(QLatin1Char('/')), libraryFile.lastIndexOf(QLatin1Char('\\')));
    return libraryFile.mid(slash + 1).compare(QStringLiteral("fbembed.dll"), Qt::CaseInsensitive) == 0;
}

bool clientCanOpenFilesInProcess() {
    const unsigned major = fbclient::clientVersion() >> 8;
    if (major >= 3)
        return providersNameALocalEngine(fbclient::configuredProviders());
    return isEmbeddedLibrary(fbclient::loadedLibraryFile());
}

} // namespace inprocessengine
