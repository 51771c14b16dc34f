#include "driver/fbclient.h"

#include "driver/clientlibraryname.h"
#include "driver/fbapi.h"
#include "driver/iberror.h"
#include "platform/programnames.h"
#include "platform/systemfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace fbclient {

namespace {

using GetMasterInterface = Firebird::IMaster* (*)();

struct LoadedClient {
    QMutex mutex;
    QLibrary library;
    Firebird::IMaster* master = nullptr;
    QString file;
};

LoadedClient& loaded() {
    static LoadedClient client;
    return client;
}

} // namespace

QString libraryFileToLoad() {
    // A client library shipped beside the program wins: it is the one the
    // program was installed with.
    const QString folder = platform::programFolder();
    for (const QString& name : platform::clientLibrariesBesideProgram()) {
        const QFileInfo beside(folder + name);
        if (beside.isFile())
            return beside.absoluteFilePath();
    }
    const std::function<QString()> query = ClientLibraryNameQuery();
    const QString answer = query ? query() : QString();
    return answer.isEmpty() ? platform::defaultClientLibraryName() : answer;
}

Firebird::IMaster* master() {
    LoadedClient& client = loaded();
    QMutexLocker lock(&client.mutex);
    if (client.master)
        return client.master;

    const QString file = libraryFileToLoad();
    client.library.setFileName(file);
    // Firebird's plugins resolve the client's symbols: load them globally.
    client.library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!client.library.load()) {
        throw EIBClientError(QStringLiteral("Impossible de charger la bibliothèque cliente Firebird %1 : %2")
                                 .arg(file, client.library.errorString()));
    }
    const auto entry =
        reinterpret_cast<GetMasterInterface>(client.library.resolve("fb_get_master_interface"));
    if (!entry) {
        throw EIBClientError(
            QStringLiteral("La bibliothèque %1 n'est pas un client Firebird 3 ou plus récent.").arg(file));
    }
    client.master = entry();
    client.file = file;
    return client.master;
}

QString loadedLibraryFile() {
    LoadedClient& client = loaded();
    QMutexLocker lock(&client.mutex);
    return client.file;
}

unsigned clientVersion() {
    return master()->getUtilInterface()->getClientVersion();
}

int sqlCode(const intptr_t* statusVector) {
    using SqlCodeOf = int (*)(const intptr_t*);
    master();
    LoadedClient& client = loaded();
    const auto sqlCodeOf = reinterpret_cast<SqlCodeOf>(client.library.resolve("isc_sqlcode"));
    return sqlCodeOf && statusVector ? sqlCodeOf(statusVector) : 0;
}

QString configuredProviders() {
    Firebird::IFirebirdConf* config = master()->getConfigManager()->getFirebirdConf();
    const char* value = config->asString(config->getKey("Providers"));
    const QString providers = QString::fromUtf8(value ? value : "");
    config->release();
    return providers;
}

QStringList localEnginesIn(const QString& providers) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QStringList engines;
    for (const QString& name : providers.split(separators, Qt::SkipEmptyParts)) {
        for (const char* engine : {"Engine12", "Engine13", "Engine14"}) {
            if (name.compare(QLatin1String(engine), Qt::CaseInsensitive) == 0)
                engines << QLatin1String(engine);
        }
    }
    return engines;
}

QString configurationFolder() {
    const char* folder = master()->getConfigManager()->getRootDirectory();
    return QString::fromLocal8Bit(folder ? folder : "");
}

bool opensFilesInProcess() {
    // The client library alone, without the engine package, names the engine all the same.
    const char* folder = master()->getConfigManager()->getDirectory(Firebird::IConfigManager::DIR_PLUGINS);
    const QDir plugins(QString::fromLocal8Bit(folder ? folder : ""));
    for (const QString& engine : localEnginesIn(configuredProviders())) {
        if (QFileInfo(plugins.filePath(platform::pluginFileName(engine))).isFile())
            return true;
    }
    return false;
}

void letClientInstallSignalHandlers() {
    try {
        const QTemporaryDir empty;
        const QByteArray missing = fbapi::toClient(empty.filePath(QStringLiteral("aucune.fdb")));
        fbapi::ParameterBlock block(Firebird::IXpbBuilder::DPB);
        block.tag(isc_dpb_utf8_filename);
        // No provider by that name: neither the engine nor a server on this computer is asked
        // anything; the library's own entry point is what puts the handlers in place.
        block.text(isc_dpb_config, QStringLiteral("Providers=Aucun"));
        const QByteArray parameters = block.bytes();
        Firebird::IProvider* provider = master()->getDispatcher();
        fbapi::Status status;
        Firebird::IAttachment* attachment =
            provider->attachDatabase(&status, missing.constData(), unsigned(parameters.size()),
                                     reinterpret_cast<const unsigned char*>(parameters.constData()));
        if (attachment) // cannot happen: an attachment never creates its file
            attachment->detach(&status);
        provider->release();
    } catch (const EIBError&) {
        // No client library: no handlers of its own either.
    }
}

void startInProcessEngine() {
    try {
        const QStringList engines = localEnginesIn(configuredProviders());
        if (engines.isEmpty() || !opensFilesInProcess())
            return;
        fbapi::ParameterBlock block(Firebird::IXpbBuilder::SPB_ATTACH);
        block.text(isc_spb_user_name, QStringLiteral("SYSDBA"));
        // The engine alone: with a server on the default port, the loopback provider would
        // otherwise answer for it.
        block.text(isc_spb_config, QStringLiteral("Providers=%1").arg(engines.first()));
        const QByteArray parameters = block.bytes();
        Firebird::IProvider* provider = master()->getDispatcher();
        fbapi::Status status;
        Firebird::IService* service =
            provider->attachServiceManager(&status, "service_mgr", unsigned(parameters.size()),
                                           reinterpret_cast<const unsigned char*>(parameters.constData()));
        if (service)
            service->detach(&status);
        provider->release();
    } catch (const EIBError&) {
        // The attachment that needs the engine reports the same failure in its own words.
    }
}

} // namespace fbclient
