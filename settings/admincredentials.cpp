#include "settings/admincredentials.h"

#include "settings/usersettings.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

namespace {

const QString adminSection = QStringLiteral("Administrateur");
const QString userNameKey = QStringLiteral("Utilisateur");
const QString passwordKey = QStringLiteral("administrateur");

// A store that does not answer must not freeze the window for long.
constexpr int storeTimeoutMs = 3000;

struct Credentials {
    bool loaded = false;
    QString userName;
    QString password;
    bool passwordStored = false;
};

Credentials g_credentials;
QString g_serviceName = QStringLiteral("Gardebase");

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a credential-store job and waits for it in a local event loop. A job that
// outlives the timeout deletes itself whenever it ends.
JobOutcome runJob(QKeychain::Job* job) {
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(storeTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The user's clicks wait: a second OK must not start a second job meanwhile.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
}

// Reads and writes go to the shared image when it is open, otherwise to the file
// itself, so that neither overwrites what the other holds.
QString readUserName() {
    const QString fallback = QString::fromUtf16(DefaultAdminUserName);
    if (const SettingsFile* open = UserSettings())
        return open->readString(adminSection, userNameKey, fallback);
    return SettingsFile(UserSettingsFileName()).readString(adminSection, userNameKey, fallback);
}

void storeUserName(const QString& userName) {
    std::unique_ptr<SettingsFile> ownImage;
    SettingsFile* settings = UserSettings();
    if (settings == nullptr) {
        ownImage = std::make_unique<SettingsFile>(UserSettingsFileName());
        settings = ownImage.get();
    }
    if (userName == QString::fromUtf16(DefaultAdminUserName))
        settings->eraseSection(adminSection);
    else
        settings->writeString(adminSection, userNameKey, userName);
}

// Why the store refused, in French, in a few words. Its own explanation is left out: it comes in English,
// often in the words of its messaging system ("The name org.freedesktop.secrets was not provided…"), which
// tell the user nothing they can act on.
QString storeProblem(const QKeychain::Job* job) {
    switch (job->error()) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("accès refusé");
    case QKeychain::AccessDenied:
        return QStringLiteral("accès non permis");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("l'ancien mot de passe n'a pas pu être effacé");
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QStringLiteral("non disponible sur ce système");
    default:
        return QStringLiteral("absent ou sans réponse");
    }
}

// The system's store: no time limit, since it may be asking the user something.
void writeToSystemStore(const QString& password, const AdminPasswordStored& done) {
    QKeychain::Job* job = nullptr;
    const bool isDefault = password == QString::fromUtf16(DefaultAdminPassword);
    if (isDefault) {
        job = new QKeychain::DeletePasswordJob(g_serviceName);
    } else {
        auto* write = new QKeychain::WritePasswordJob(g_serviceName);
        write->setTextData(password);
        job = write;
    }
    job->setKey(passwordKey);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [done, isDefault](QKeychain::Job* finished) {
        const QKeychain::Error error = finished->error();
        const bool ok = error == QKeychain::NoError || (isDefault && error == QKeychain::EntryNotFound);
        done(ok, ok ? QString() : storeProblem(finished));
    });
    job->start();
}

AdminPasswordWriter g_passwordWriter;

// Each write gets a number: an answer that comes after a newer write tells nothing
// about the password in use.
int g_lastWrite = 0;

} // namespace

void LoadAdminCredentials() {
    if (g_credentials.loaded)
        return;
    g_credentials.loaded = true;
    g_credentials.userName = readUserName();

    auto* job = new QKeychain::ReadPasswordJob(g_serviceName);
    job->setKey(passwordKey);
    const JobOutcome outcome = runJob(job);
    g_credentials.password = QString::fromUtf16(DefaultAdminPassword);
    g_credentials.passwordStored = false;
    if (outcome.finished && outcome.error == QKeychain::NoError) {
        g_credentials.password = outcome.text;
        g_credentials.passwordStored = true;
    } else if (outcome.finished && outcome.error == QKeychain::EntryNotFound) {
        g_credentials.passwordStored = true;
    }
}

QString AdminUserName() {
    LoadAdminCredentials();
    return g_credentials.userName;
}

QString AdminPassword() {
    LoadAdminCredentials();
    return g_credentials.password;
}

bool AdminPasswordIsStored() {
    LoadAdminCredentials();
    return g_credentials.passwordStored;
}

void ApplyAdminCredentials(const QString& userName, const QString& password,
                           const AdminPasswordStored& done) {
    LoadAdminCredentials();
    g_credentials.userName = userName;
    // The password goes to the store even when the settings file refuses the name.
    std::optional<ESettingsWriteError> settingsError;
    try {
        storeUserName(userName);
    } catch (const ESettingsWriteError& error) {
        settingsError = error;
    }
    if (password == g_credentials.password && g_credentials.passwordStored) {
        done(true, QString());
    } else {
        g_credentials.password = password;
        g_credentials.passwordStored = false;
        const int write = ++g_lastWrite;
        const AdminPasswordWriter& writer = g_passwordWriter ? g_passwordWriter : writeToSystemStore;
        writer(password, [write, done](bool stored, const QString& problem) {
            if (write == g_lastWrite)
                g_credentials.passwordStored = stored;
            if (done)
                done(stored, problem);
        });
    }
    if (settingsError)
        throw *settingsError;
}

void SetAdminCredentials(const QString& userName, const QString& password) {
    // The answer may come after this has stopped waiting.
    auto loop = std::make_shared<QEventLoop>();
    auto answered = std::make_shared<bool>(false);
    QTimer::singleShot(storeTimeoutMs, loop.get(), &QEventLoop::quit);
    ApplyAdminCredentials(userName, password,
                          [answered, waiting = std::weak_ptr<QEventLoop>(loop)](bool, const QString&) {
                              *answered = true;
                              if (const auto loop = waiting.lock())
                                  loop->quit();
                          });
    if (!*answered)
        loop->exec(QEventLoop::ExcludeUserInputEvents);
}

void ResetAdminCredentials() {
    SetAdminCredentials(QString::fromUtf16(DefaultAdminUserName), QString::fromUtf16(DefaultAdminPassword));
}

void SetAdminCredentialsStoreForTesting(const QString& serviceName) {
    g_serviceName = serviceName;
    g_credentials = Credentials{};
    ++g_lastWrite;
}

void SetAdminPasswordWriterForTesting(const AdminPasswordWriter& writer) {
    g_passwordWriter = writer;
}
