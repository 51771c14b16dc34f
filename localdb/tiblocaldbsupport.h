#pragma once

#include "driver/ibdatabase.h"
#include "driver/ibservices.h"
#include "localdb/stoprequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ServiceFrontEnd;
class ServiceRunner;

// Local database support: watches one connection, decides where its database
// lives and creates it from an empty-database archive when it is missing, and
// backs it up or restores it through the services of the server that holds it
// (the in-process engine for a file on this computer). It opens no window itself: what it
// shows (each service at work, its errors, the questions of its own restore) goes to its front
// end, a window's or none.
class TIBLocalDBSupport : public QObject {
    Q_OBJECT

public:
    enum Option { AutoUpgrade = 0x1, AllowDowngrade = 0x2, Quiet = 0x4 };

    explicit TIBLocalDBSupport(QObject* parent = nullptr);
    ~TIBLocalDBSupport() override;

    // The connection whose attachments the component watches.
    TIBDatabase* database() const { return m_database; }
    void setDatabase(TIBDatabase* database);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Only a default: the database-name handler decides the path of every attachment.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }

    // The archive a missing database is created from; a relative name is taken
    // from the program's folder.
    QString emptyDBArchive() const { return m_emptyDBArchive; }
    void setEmptyDBArchive(const QString& archive) { m_emptyDBArchive = archive; }

    // Schema upgrade settings. No version handler is ever given, so no version
    // is compared and the upgrade file is never read.
    int options() const { return m_options; }
    void setOptions(int options) { m_options = options; }
    int requiredVersionNo() const { return m_requiredVersionNo; }
    void setRequiredVersionNo(int version) { m_requiredVersionNo = version; }
    int minimumVersionNo() const { return m_minimumVersionNo; }
    void setMinimumVersionNo(int version) { m_minimumVersionNo = version; }
    QString upgradeConfFile() const { return m_upgradeConfFile; }
    void setUpgradeConfFile(const QString& file) { m_upgradeConfFile = file; }
    QString sectionHeaderTemplate() const { return m_sectionHeaderTemplate; }
    void setSectionHeaderTemplate(const QString& text) { m_sectionHeaderTemplate = text; }

    // Asked at every attachment for the database path; receives the default
    // path (local application data folder + database name) and may replace it.
    std::function<void(QString& databasePath)> OnGetDatabaseName;

    // Asked, before a new backup on this computer replaces the previous one, why it must not;
    // empty when it may. The new backup is then still under a temporary name; serviceLines are
    // all the lines the backup service wrote.
    std::function<QString(const QString& newBackupFile, const QStringList& serviceLines)> BeforeReplaceBackup;
    // Told, as a new backup on this computer begins, the temporary name it is written under.
    std::function<void(const QString& newBackupFile)> OnBackupWriting;

    // The services connection's parameters ("user_name=SYSDBA" at first),
    // refilled from the connection's at every attachment.
    const QStringList& serviceParams() const { return m_serviceParams; }

    // Backs up the attached database into backupFile (a path on the server's
    // computer). Raises EIBLocalException when access is disabled or the
    // connection is not attached, and the driver's error when the services
    // connection cannot attach; an error of the service itself is shown and
    // not raised.
    void SaveDatabase(const QString& backupFile);

    // Whether the last backup or restore asked for started a service at all (not refused or
    // cancelled before), and whether that service succeeded, its result in place.
    bool lastServiceRan() const { return m_lastRan; }
    bool lastServiceSucceeded() const { return m_lastSucceeded; }

    // Who sees the services at work, their errors, and answers the restore's questions. None
    // by default: the services run in a loop of their own and nothing is shown.
    void setFrontEnd(ServiceFrontEnd* frontEnd) { m_frontEnd = frontEnd; }

    // After a confirmation, replaces the attached database with the content of
    // backupFile (asked for when empty or missing). Detaches the connection for
    // the restore and attaches it again afterwards.
    void RestoreDatabase(const QString& backupFile = QString());

    // A restore into the database that the connection names while it is closed:
    // a new database, which the restore never replaces if it exists (the server
    // refuses it, or the restored file does not take the name of an existing
    // one). Asks no confirmation: the caller has asked its own. The connection
    // stays closed.
    void RestoreDatabaseInto(const QString& backupFile);

    // The last restore asked for ended on the user's answer, before anything was done: its
    // confirmation cancelled, or no backup file chosen.
    bool restoreCancelled() const { return m_restoreCancelled; }

    // The user's request to stop the running backup or restore; none by default. A backup, or a
    // restore into a file on this computer, then ends at once, leaves nothing behind and shows
    // no error: its progress window ends with Cancel.
    void setStopRequest(StopRequest* stop) { m_stop = stop; }

    // The time a progress window stays open after the service has ended.
    static constexpr int CloseDelayMs = 500;
    // How often a stop is made again until the service has ended.
    static constexpr int StopRepeatMs = 100;

signals:
    // An error is about to be shown: why a service failed or was refused.
    void errorShown(const QString& text);

private:
    void applyAttachRules(TIBDatabase& database);
    void createFromArchive(TIBDatabase& database);
    void requireEnabled() const;
    ServiceLocation attachServicesTo(const QString& databaseName);
    ServiceLocation attachServicesUsing(TIBDatabase* database);
    bool confirmReplace();
    QString askBackupFile();
    QString restoreFrom(const QString& backupFile, const QString& databaseName,
                        const ServiceLocation& location, bool replace);
    QString runInView(const QString& title, ServiceRunner& runner,
                      std::function<QString(const QString&, const QStringList&)> conclude,
                      std::function<bool()> succeeded, std::function<void()> stop);
    ServiceFrontEnd& frontEnd();
    QString runScript(const QString& scriptFile, TIBDatabase& database);
    void showError(const QString& text);
    QStringList attachmentParams() const;

    QPointer<TIBDatabase> m_database;
    QPointer<StopRequest> m_stop;
    ServiceFrontEnd* m_frontEnd = nullptr;
    std::unique_ptr<ServiceFrontEnd> m_windowless;
    bool m_lastRan = false;
    bool m_lastSucceeded = false;
    bool m_restoreCancelled = false;
    bool m_enabled = true;
    bool m_creating = false;
    QString m_databaseName;
    QString m_emptyDBArchive;
    int m_options = AutoUpgrade | AllowDowngrade;
    int m_requiredVersionNo = 0;
    int m_minimumVersionNo = 0;
    QString m_upgradeConfFile;
    QString m_sectionHeaderTemplate;
    QStringList m_serviceParams;
    TIBServices m_services;
};
