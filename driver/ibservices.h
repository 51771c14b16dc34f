#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace Firebird {
class IService;
}

// Where the services of the server that holds a database are reached, and the
// database's path as that server knows it.
struct ServiceLocation {
    // "service_mgr" for the in-process engine, "host[/port]:service_mgr" otherwise.
    QString serviceManager;
    QString databasePath;
};

// A database name on this computer (or an alias) is served in-process; a
// "host:path" name by the server on host.
ServiceLocation serviceLocationFor(const QString& databaseName);

// The items of a backup request (isc_action_svc_backup).
struct BackupRequest {
    QString databasePath;
    QString backupFile;
    bool verbose = true;
    quint32 options = 0;
};

// The items of a restore request (isc_action_svc_restore). Page size and page
// buffers are sent only when not 0.
struct RestoreRequest {
    QString backupFile;
    QString databasePath;
    bool verbose = true;
    quint32 options = 0x1000; // isc_spb_res_replace
    quint32 pageSize = 0;
    quint32 pageBuffers = 0;
};

// A connection to a service manager that runs one backup or restore at a time
// and hands out its verbose output line by line. Not tied to a thread: it may
// be attached on one thread and run on another, one thread at a time.
class TIBServices {
public:
    TIBServices() = default;
    ~TIBServices();
    TIBServices(const TIBServices&) = delete;
    TIBServices& operator=(const TIBServices&) = delete;

    QString serviceManager() const { return m_serviceManager; }
    void setServiceManager(const QString& name) { m_serviceManager = name; }

    // "name=value" lines: user_name, password, sql_role_name, expected_db, ...
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }

    // Raises EIBInterBaseError or EIBClientError on failure.
    void Attach();
    // Detaches when attached; never raises.
    void Detach();
    bool Active() const { return m_service != nullptr; }

    // Start a service on the attached manager. Errors of the start request are
    // raised here; errors the service meets later are raised by nextLine.
    void StartBackup(const BackupRequest& request);
    void StartRestore(const RestoreRequest& request);

    // The next line of the running service's output: false once the output has
    // ended. Raises EIBInterBaseError when the service reports an error.
    bool nextLine(QString& line);

    // The name a restore request gives its backup file for the server to read the backup
    // from this client, as the service asks for it (Firebird 3 and later).
    static constexpr const char* StandardInputName = "stdin";

    // The source of what the running service reads from its client (a restore whose backup
    // file is StandardInputName). nextLine answers each of the service's requests with the
    // source's next bytes, then with end of file. The source must stay open until the output
    // has ended; it is read on the thread that calls nextLine.
    void setStandardInput(QIODevice* source) { m_input = source; }
    // How many bytes of the source the service has been sent since it started.
    qint64 bytesSent() const { return m_bytesSent; }

    // Asked before each query of nextLine; once it answers true, nextLine sends the service
    // nothing more and raises EIBClientError (StoppedText). Each query then waits at most
    // StopCheckSeconds for the service, so that a silent service does not delay the check.
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    static constexpr int StopCheckSeconds = 1;
    static constexpr const char* StoppedText = "Opération arrêtée.";

    // The parameter blocks, as sent (for the tests and the attach).
    QByteArray attachParameterBlock() const;
    static QByteArray backupParameterBlock(const BackupRequest& request);
    static QByteArray restoreParameterBlock(const RestoreRequest& request);

    // The receive buffer of each query: the reply's 16-bit length must not wrap.
    static constexpr int QueryBufferSize = 32768;
    static_assert(QueryBufferSize <= 65535, "a service reply longer than 65535 bytes wraps its length");

    // The most bytes of standard input sent in one query: an item's length has 16 bits and
    // the whole send block has to fit in the same 16 bits (less the query's wait, when sent).
    static constexpr int MaxInputChunk = 65535 - 8;

private:
    void start(const QByteArray& block);
    QByteArray sendItems();

    QString m_serviceManager = QStringLiteral("service_mgr");
    QStringList m_params;
    Firebird::IService* m_service = nullptr;
    bool m_outputEnded = true;
    QByteArray m_pending; // text of a line that came in several replies
    QIODevice* m_input = nullptr;
    qint64 m_inputRequested = 0; // bytes the service asked for and has not been sent yet
    qint64 m_bytesSent = 0;
    std::function<bool()> m_stopCheck;
};
