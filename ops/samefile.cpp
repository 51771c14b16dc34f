/*
 * Settles whether a database name leads to a file on this machine, and whether two paths reach one
 * file. localFileOf separates host from path and has isThisComputer judge the host. The path it
 * returns can then go to sameFile, which asks the file system and answers false for the empty
 * string that means no local file.
 */
#include "ops/samefile.h"

#include "platform/filesystempath.h"
#include "platform/pathstyle.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

#include <filesystem>
#include <system_error>

namespace samefile {

namespace {

// The first label of a host name ("monpc" of "monpc.maison.lan").
QString shortName(const QString& host) {
    return host.section(QLatin1Char('.'), 0, 0).toLower();
}

} // namespace

bool isThisComputer(const QString& host) {
    const QString name = host.trimmed().toLower();
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("localhost") || name.startsWith(QLatin1String("localhost.")))
        return true;
    // Only a literal address parses here, with no DNS lookup; any other name stays null and goes
    // on to the host name comparison.
    const QHostAddress address(name);
    if (!address.isNull())
        return address.isLoopback() || QNetworkInterface::allAddresses().contains(address);
    const QString machine = QSysInfo::machineHostName().toLower();
    return !machine.isEmpty() && (name == machine || shortName(name) == shortName(machine));
}

QString localFileOf(const QString& databaseName) {
    const platform::PathStyle style = platform::nativePathStyle();
    switch (platform::databaseNameForm(databaseName, style)) {
    case platform::DatabaseNameForm::LocalPath:
        return databaseName;
    case platform::DatabaseNameForm::HostPath:
        break;
    default:
        return QString();
    }
    // host[/port]:path, or [address][/port]:path for an IPv6 address.
    QString host;
    qsizetype colon = -1;
    if (databaseName.startsWith(QLatin1Char('['))) {
        const qsizetype close = databaseName.indexOf(QLatin1Char(']'));
        if (close < 0)
            return QString();
        host = databaseName.mid(1, close - 1);
        // Searching from the bracket skips the address's own colons: "[::1]/3050:/a.fdb" has close
        // 4, host "::1" and colon 10.
        colon = databaseName.indexOf(QLatin1Char(':'), close);
    } else {
        colon = databaseName.indexOf(QLatin1Char(':'));
        // Without a colon, left(-1) yields the whole name, which the check below rejects.
        host = databaseName.left(colon).section(QLatin1Char('/'), 0, 0);
    }
    if (colon < 0)
        return QString();
    const QString path = databaseName.mid(colon + 1);
    if (!platform::isLocalDatabasePath(path, style) || !isThisComputer(host))
        return QString();
    return path;
}

bool sameFile(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty())
        return false;
    std::error_code error;
    // With error passed, a missing file is reported there instead of thrown.
    const bool same =
        std::filesystem::equivalent(platform::filesystemPath(first), platform::filesystemPath(second), error);
    return !error && same;
}

} // namespace samefile
