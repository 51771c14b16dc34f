#include "localdb/tiblocaldbsupport.h"

#include "driver/ibdatabase.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "driver/standardinput.h"
#include "localdb/backupheader.h"
#include "localdb/childrestore.h"
#include "localdb/emptydbarchive.h"
#include "localdb/iblocalerrors.h"
#include "localdb/inprocessengine.h"
#include "localdb/localdbtexts.h"
#include "localdb/restoretarget.h"
#include "localdb/servicefrontend.h"
#include "localdb/servicerunner.h"
#include "localdb/servicestop.h"
#include "localdb/stoprequest.h"
#include "ops/failurereason.h"
#include "platform/pathstyle.h"
#include "platform/systemfolders.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// The names of the connection's parameters that the service manager also knows.
const QStringList& serviceParameterNames() {
    static const QStringList names = {
        QStringLiteral("user_name"),
        QStringLiteral("sys_user_name"),
        QStringLiteral("sys_user_name_enc"),
        QStringLiteral("password"),
        QStringLiteral("password_enc"),
        QStringLiteral("command_line"),
        QStringLiteral("db_name"),
        QStringLiteral("verbose"),
        QStringLiteral("options"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("dummy_packet_interval"),
        QStringLiteral("sql_role_name"),
        QStringLiteral("expected_db"),
    };
    return names;
}

// The names of the service parameters that also make an attachment's parameters.
const QStringList& attachmentParameterNames() {
    static const QStringList names = {QStringLiteral("user_name"), QStringLiteral("password"),
                                      QStringLiteral("sql_role_name")};
    return names;
}

QString parameterName(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return (equals < 0 ? line : line.left(equals)).trimmed().toLower();
}

// Sets name=value in a parameter list, in place of the first line of that name.
void setParameter(QStringList& params, const QString& name, const QString& value) {
    const QString line = name + QLatin1Char('=') + value;
    for (QString& existing : params) {
        if (parameterName(existing) == name) {
            existing = line;
            return;
        }
    }
    params << line;
}

// Sets name=value in a parameter list unless a line of that name already holds a value: what the
// caller gave (the answers of the login window among them) is what the attachment uses.
void setParameterWhereEmpty(QStringList& params, const QString& name, const QString& value) {
    for (const QString& existing : std::as_const(params)) {
        const qsizetype equals = existing.indexOf(QLatin1Char('='));
        if (parameterName(existing) == name && equals >= 0 && equals + 1 < existing.size())
            return;
    }
    setParameter(params, name, value);
}

QString formatted(const char* text, const QString& value) {
    return QString::fromUtf8(text).replace(QStringLiteral("%s"), value);
}

// Makes every missing folder of the path's folder part, one level after the other.
void createFolders(const QString& path) {
    const platform::PathStyle style = platform::nativePathStyle();
    if (!platform::isLocalDatabasePath(path, style))
        return; // a name the server resolves: its folders are not on this computer
    const QString folder = platform::folderWithoutTrailingSeparator(path, style);
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder)) {
        throw EIBLocalException(QStringLiteral("Erreur d'entrée/sortie : impossible de créer le dossier %1")
                                    .arg(QDir::toNativeSeparators(folder)));
    }
}

} // namespace

TIBLocalDBSupport::TIBLocalDBSupport(QObject* parent) : QObject(parent) {
    m_serviceParams << QStringLiteral("user_name=SYSDBA");
}

TIBLocalDBSupport::~TIBLocalDBSupport() {
    setDatabase(nullptr);
}

void TIBLocalDBSupport::setDatabase(TIBDatabase* database) {
    if (m_database) {
        m_database->BeforeConnect = nullptr;
        m_database->OnCreateDatabase = nullptr;
    }
    m_database = database;
    if (m_database) {
        m_database->BeforeConnect = [this](TIBDatabase& db) { applyAttachRules(db); };
        m_database->OnCreateDatabase = [this](TIBDatabase& db) { createFromArchive(db); };
    }
}

ServiceFrontEnd& TIBLocalDBSupport::frontEnd() {
    if (m_frontEnd)
        return *m_frontEnd;
    if (!m_windowless)
        m_windowless = std::make_unique<WindowlessServices>();
    return *m_windowless;
}

void TIBLocalDBSupport::applyAttachRules(TIBDatabase& database) {
    if (!m_enabled || m_creating)
        return;

    if (!inprocessengine::clientCanOpenFilesInProcess())
        throw EIBLocalException(QString::fromUtf8(localdbtexts::NoEmbeddedServer));

    QString path = platform::localAppDataFolder() + QDir::separator() + m_databaseName;
    if (OnGetDatabaseName)
        OnGetDatabaseName(path);
    database.setDatabaseName(path);

    createFolders(path);

    const QString programFolder = platform::programFolder();
    if (qEnvironmentVariableIsEmpty("FIREBIRD") &&
        QFileInfo(programFolder + QStringLiteral("firebird.conf")).isFile())
        qputenv("FIREBIRD", QDir::toNativeSeparators(programFolder).toLocal8Bit());

    database.setCreateIfNotExists(true);

    // The administrator's account only where the caller left the user or the password empty.
    setParameterWhereEmpty(database.Params(), QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    setParameterWhereEmpty(database.Params(), QStringLiteral("password"), AdminPassword());

    m_serviceParams.clear();
    for (const QString& line : database.Params()) {
        if (serviceParameterNames().contains(parameterName(line)))
            m_serviceParams << line;
    }
}

void TIBLocalDBSupport::requireEnabled() const {
    if (!m_enabled)
        throw EIBLocalException(QString::fromUtf8(localdbtexts::LocalDatabaseDisabled));
}

QStringList TIBLocalDBSupport::attachmentParams() const {
    QStringList params;
    for (const QString& line : m_serviceParams) {
        if (attachmentParameterNames().contains(parameterName(line)))
            params << line;
    }
    return params;
}

ServiceLocation TIBLocalDBSupport::attachServicesTo(const QString& databaseName) {
    m_services.Detach();
    const ServiceLocation location = serviceLocationFor(databaseName);
    m_services.setServiceManager(location.serviceManager);
    m_services.Params() = m_serviceParams;
    m_services.Attach();
    return location;
}

ServiceLocation TIBLocalDBSupport::attachServicesUsing(TIBDatabase* database) {
    if (!database || !database->Connected())
        throw EIBLocalException(QString::fromUtf8(localdbtexts::UnattachedDatabase));
    return attachServicesTo(database->databaseName());
}

void TIBLocalDBSupport::showError(const QString& text) {
    emit errorShown(text);
    frontEnd().showError(text);
}

bool TIBLocalDBSupport::confirmReplace() {
    return frontEnd().confirmReplace();
}

QString TIBLocalDBSupport::askBackupFile() {
    return frontEnd().askBackupFile();
}

QString TIBLocalDBSupport::runInView(const QString& title, ServiceRunner& runner,
                                     std::function<QString(const QString&, const QStringList&)> conclude,
                                     std::function<bool()> succeeded, std::function<void()> stop) {
    const std::unique_ptr<ServiceView> view = frontEnd().openView(title, false);
    // Every connection below ends with this call.
    QObject context;
    QStringList lines;
    QString problem;
    bool stopped = false;
    bool succeededAtEnd = false;
    m_lastRan = true;
    // A stop asked for while the service is still starting can find nothing to end yet (the
    // service has not attached the database): it is made again until the service has ended.
    QTimer stopAgain;
    stopAgain.setInterval(StopRepeatMs);
    auto stopService = [&] {
        stopped = true;
        stop();
        stopAgain.start();
    };
    if (m_stop && stop) {
        view->allowStop();
        connect(m_stop, &StopRequest::raisedNow, &context, [&] {
            if (runner.isRunning())
                stopService();
            // otherwise over already (what it made stays), or not started yet (see below)
        });
        connect(&stopAgain, &QTimer::timeout, &context, [&] {
            if (runner.isRunning())
                stop();
            else
                stopAgain.stop();
        });
    }
    connect(&runner, &ServiceRunner::lineReceived, &context, [&](const QString& line) {
        lines << line;
        view->setStatus(line);
    });
    if (m_stop)
        connect(m_stop, &StopRequest::settledNow, &context, [&] { view->forbidStop(); });
    auto concludeNow = [&](const QString& serviceError) {
        problem = conclude(serviceError, lines);
        succeededAtEnd = problem.isEmpty() && succeeded();
        view->finish(succeededAtEnd);
    };
    connect(&runner, &ServiceRunner::finished, &context, [&](const QString& serviceError) {
        // The user is being asked whether to stop: what the service made is put in place (or
        // not) once they have answered, from the loop the question was opened in.
        if (m_stop && m_stop->pending()) {
            connect(
                m_stop, &StopRequest::answered, &context, [&, serviceError] { concludeNow(serviceError); },
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            return;
        }
        concludeNow(serviceError);
    });
    // The service starts once the view runs its loop. A stop asked for before (a signal to end
    // that came while the database was being opened) stops it at once, the way any other stop
    // does.
    QTimer::singleShot(0, &context, [&] {
        runner.run();
        if (m_stop && stop && m_stop->raised())
            stopService();
    });
    view->run();
    m_lastSucceeded = succeededAtEnd;
    // The user asked for the stop: the log says so, not as an error.
    if (!problem.isEmpty() && !stopped && !(m_stop && m_stop->raised()))
        showError(problem);
    return problem;
}

QString TIBLocalDBSupport::restoreFrom(const QString& backupFile, const QString& databaseName,
                                       const ServiceLocation& location, bool replace) {
    // A truncated backup makes the in-process engine ask for the next volume on
    // standard input: it must find end of file there, not wait for an answer.
    EnsureStandardInputIsNull();

    const QString target = location.databasePath;
    const bool onThisComputer = location.serviceManager == QLatin1String("service_mgr") &&
                                platform::isLocalDatabasePath(target, platform::nativePathStyle());
    const bool targetExisted = onThisComputer && QFileInfo::exists(target);
    if (onThisComputer) {
        const QString inUse = restoretarget::inUseReason(target, attachmentParams());
        if (!inUse.isEmpty()) {
            showError(inUse);
            return inUse;
        }
    }
    if (targetExisted && !replace) {
        const QString exists = restoretarget::databaseExistsMessage(databaseName);
        showError(exists);
        return exists;
    }
    RestoreRequest request;
    request.backupFile = backupFile;
    request.databasePath = onThisComputer ? restoretarget::temporaryNameBeside(target) : target;
    if (!replace)
        request.options = 0; // the server refuses to restore over a database that exists

    auto conclude = [&](const QString& serviceError, const QStringList& lines) {
        // The user knows the database by its own name, not by the temporary one.
        QString problem = QString(serviceError).replace(request.databasePath, target);
        if (restoretarget::isDatabaseExistsRefusal({problem}))
            problem = restoretarget::databaseExistsMessage(databaseName);
        else
            problem = failurereason::shownText(problem, failurereason::Operation::Restore);
        if (!onThisComputer)
            return problem.isEmpty()
                       ? restoretarget::restoredDatabaseProblem(databaseName, attachmentParams(), lines)
                       : problem;
        if (problem.isEmpty())
            problem = restoretarget::finishRestoreBeside(request.databasePath, target, attachmentParams(),
                                                         lines, replace);
        else
            QFile::remove(request.databasePath);
        if (!problem.isEmpty() && targetExisted)
            problem += QStringLiteral("\r\n\r\nLa base de données existante n'a pas été modifiée.");
        return problem;
    };
    auto databaseExists = [&] { return !onThisComputer || QFileInfo::exists(target); };
    if (!onThisComputer) {
        ServiceRunner runner(m_services,
                             [request](TIBServices& services) { services.StartRestore(request); });
        return runInView(QString::fromUtf8(localdbtexts::CreatingNewDatabase), runner, conclude,
                         databaseExists, nullptr);
    }
    // On this computer the restore runs in a helper process, the one way to stop it.
    std::atomic_bool stopHelper = false;
    ServiceRunner runner(childrestore::restoreWork(backupFile, request.databasePath, stopHelper));
    return runInView(QString::fromUtf8(localdbtexts::CreatingNewDatabase), runner, conclude, databaseExists,
                     [&stopHelper] { stopHelper = true; });
}

void TIBLocalDBSupport::SaveDatabase(const QString& backupFile) {
    m_lastRan = false;
    m_lastSucceeded = false;
    requireEnabled();
    const ServiceLocation location = attachServicesUsing(m_database);
    struct DetachAtEnd {
        TIBServices& services;
        ~DetachAtEnd() { services.Detach(); }
    } detachAtEnd{m_services};

    // A backup service that fails deletes its output file: on this computer it
    // writes beside the previous backup, which it replaces only once complete.
    const bool onThisComputer = location.serviceManager == QLatin1String("service_mgr") &&
                                platform::isLocalDatabasePath(backupFile, platform::nativePathStyle());
    BackupRequest request;
    request.databasePath = location.databasePath;
    request.backupFile = onThisComputer ? restoretarget::temporaryNameBeside(backupFile) : backupFile;
    auto conclude = [&](const QString& serviceError, const QStringList& serviceLines) {
        // The user knows the file by its own name, not by the temporary one; the engine's
        // English is explained in French.
        QString problem = failurereason::shownText(
            QString(serviceError).replace(request.backupFile, backupFile), failurereason::Operation::Backup);
        // A stop confirmed once the service had ended: the previous backup stays.
        if (problem.isEmpty() && m_stop && m_stop->raised())
            problem = QString::fromUtf8(localdbtexts::BackupStopped);
        if (onThisComputer) {
            // What the service wrote must be a backup before it replaces the previous one.
            if (problem.isEmpty() && !backupheader::isGbakBackupFile(request.backupFile))
                problem = u_restorestrings::rb_backup_not_complete;
            // Then whatever the caller checks (the backup can be restored).
            if (problem.isEmpty() && BeforeReplaceBackup)
                problem = BeforeReplaceBackup(request.backupFile, serviceLines);
            // The verification and the dated copy let the event loop turn: a stop may have been
            // confirmed meanwhile.
            if (problem.isEmpty() && m_stop && m_stop->raised())
                problem = QString::fromUtf8(localdbtexts::BackupStopped);
            if (problem.isEmpty())
                problem = restoretarget::putBackupInPlace(request.backupFile, backupFile);
            if (!problem.isEmpty())
                QFile::remove(request.backupFile);
        }
        // The backup is in place (or, on a server, complete): a stop would change nothing now.
        if (problem.isEmpty() && m_stop)
            m_stop->settle();
        return problem;
    };
    ServiceRunner runner(m_services, [request](TIBServices& services) { services.StartBackup(request); });
    if (onThisComputer && OnBackupWriting)
        OnBackupWriting(request.backupFile);
    TIBDatabase* database = m_database;
    runInView(
        QString::fromUtf8(localdbtexts::SavingDatabase), runner, conclude,
        [backupFile] { return QFileInfo::exists(backupFile); },
        [database] {
            if (database)
                endServiceAttachments(*database);
        });
}

void TIBLocalDBSupport::RestoreDatabase(const QString& backupFile) {
    m_lastRan = false;
    m_lastSucceeded = false;
    requireEnabled();
    m_restoreCancelled = false;
    if (!confirmReplace()) {
        m_restoreCancelled = true;
        return;
    }
    const ServiceLocation location = attachServicesUsing(m_database);
    const QString databaseName = m_database->databaseName();

    std::exception_ptr failure;
    try {
        m_database->Close();
        QString file = backupFile;
        if (file.isEmpty() || !QFileInfo(file).isFile())
            file = askBackupFile();
        m_restoreCancelled = file.isEmpty();
        if (!file.isEmpty())
            restoreFrom(file, databaseName, location, true);
    } catch (...) {
        failure = std::current_exception();
    }
    m_services.Detach();
    m_database->Open();
    if (failure)
        std::rethrow_exception(failure);
}

void TIBLocalDBSupport::RestoreDatabaseInto(const QString& backupFile) {
    m_lastRan = false;
    m_lastSucceeded = false;
    requireEnabled();
    if (!m_database)
        throw EIBLocalException(QString::fromUtf8(localdbtexts::UnattachedDatabase));
    if (m_database->Connected()) {
        RestoreDatabase(backupFile);
        return;
    }
    // No question here: the caller asked, and nothing is replaced.
    m_restoreCancelled = false;

    // The credentials the attach rules would give the connection.
    const QString databaseName = m_database->databaseName();
    QStringList params = m_database->Params();
    setParameterWhereEmpty(params, QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    setParameterWhereEmpty(params, QStringLiteral("password"), AdminPassword());
    m_serviceParams.clear();
    for (const QString& line : params) {
        if (serviceParameterNames().contains(parameterName(line)))
            m_serviceParams << line;
    }
    const ServiceLocation location = attachServicesTo(databaseName);
    struct DetachAtEnd {
        TIBServices& services;
        ~DetachAtEnd() { services.Detach(); }
    } detachAtEnd{m_services};

    QString file = backupFile;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = askBackupFile();
    m_restoreCancelled = file.isEmpty();
    if (!file.isEmpty())
        restoreFrom(file, databaseName, location, false);
}

QString TIBLocalDBSupport::runScript(const QString& scriptFile, TIBDatabase& database) {
    QFile file(scriptFile);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QStringList statements = emptydbarchive::splitSqlScript(QString::fromUtf8(file.readAll()));

    const std::unique_ptr<ServiceView> view =
        frontEnd().openView(QString::fromUtf8(localdbtexts::CreatingNewDatabase), true);
    QObject context;
    QString problem;
    auto run = [&] {
        TIBTransaction transaction;
        transaction.setDefaultDatabase(&database);
        TIBSQL statement(&database, &transaction);
        statement.setParamCheck(false);
        try {
            for (int i = 0; i < statements.size(); ++i) {
                const QString& sql = statements[i];
                view->setStatus(sql.section(QLatin1Char('\n'), 0, 0));
                view->setProgress(i, int(statements.size()));
                QCoreApplication::processEvents();
                if (sql.compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0 ||
                    sql.compare(QLatin1String("commit work"), Qt::CaseInsensitive) == 0) {
                    if (transaction.InTransaction())
                        transaction.Commit();
                    continue;
                }
                // Each statement is committed, so that the tables a script creates
                // can be filled by its next statements.
                transaction.MakeActive();
                statement.setSQL(sql);
                statement.ExecQuery();
                statement.Close();
                transaction.Commit();
            }
            view->setProgress(int(statements.size()), int(statements.size()));
        } catch (const EIBError& error) {
            problem = error.Message();
        }
        view->finish(problem.isEmpty());
    };
    QTimer::singleShot(0, &context, run);
    view->run();
    if (!problem.isEmpty())
        showError(problem);
    return problem;
}

void TIBLocalDBSupport::createFromArchive(TIBDatabase& database) {
    if (m_creating)
        return; // attaching again during the creation made the file anew: it is the creation's own
    const QString databaseName = database.databaseName();
    // Whatever fails, the new, empty database goes: a file left behind would be
    // taken for the user's database at the next attachment.
    auto dropNewDatabase = [&database, databaseName] {
        try {
            if (!database.Connected())
                database.Open();
            database.DropDatabase();
        } catch (const EIBError&) {
            if (platform::isLocalDatabasePath(databaseName, platform::nativePathStyle())) {
                database.Close();
                QFile::remove(databaseName);
            }
        }
    };

    struct CreatingFlag {
        bool& flag;
        CreatingFlag(bool& f) : flag(f) { flag = true; }
        ~CreatingFlag() { flag = false; }
    } creating{m_creating};

    if (m_emptyDBArchive.isEmpty()) {
        dropNewDatabase();
        throw EIBLocalException(QString::fromUtf8(localdbtexts::NoDBArchive));
    }
    const QString archive = QDir::isRelativePath(m_emptyDBArchive)
                                ? QDir::toNativeSeparators(platform::programFolder() + m_emptyDBArchive)
                                : m_emptyDBArchive;
    if (!QFileInfo(archive).isFile()) {
        dropNewDatabase();
        throw EIBLocalException(formatted(localdbtexts::EmptyDBArchiveMissing, archive));
    }

    QString problem;
    try {
        const ServiceLocation location = attachServicesUsing(&database);
        if (emptydbarchive::isGbakBackupFile(archive)) {
            database.Close();
            problem = restoreFrom(archive, databaseName, location, true);
            database.Open();
        } else {
            problem = runScript(archive, database);
        }
    } catch (const EIBError& error) {
        problem = error.Message();
    }
    m_services.Detach();
    if (!problem.isEmpty()) {
        dropNewDatabase();
        throw EIBLocalException(QString::fromUtf8(localdbtexts::CreateFailed));
    }
}
