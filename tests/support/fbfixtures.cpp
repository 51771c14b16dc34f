/*
 * Creates, queries and backs up small Firebird databases for tests by running the command-line
 * tools as child processes. A single helper starts the tool, feeds it a script on standard input,
 * merges its two output streams and waits for it to end. Creation and backup turn its exit code
 * into an empty text or an error text, while queries go through the script runner, which drops the
 * code, so an SQL error comes back as ordinary output.
 */
#include "tests/support/fbfixtures.h"

#include <QProcess>

namespace fixtures {

namespace {

// Doubles the quotes inside the text, so O'Neil becomes 'O''Neil' and stays one SQL literal.
QString sqlQuoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                int* exitCode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // start() returns before the program runs, so a tool that is not installed shows up here, as
    // exit code -1.
    if (!process.waitForStarted(10000)) {
        *exitCode = -1;
        return program + QStringLiteral(" could not be started");
    }
    process.write(input);
    // isql reads its script until end of file; with the channel left open it would go on waiting
    // for more.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

} // namespace

QString runIsql(const QString& database, const QString& script, const QString& password) {
    int exitCode = 0;
    return runTool(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                    QStringLiteral("-password"), password, database},
                   script.toUtf8(), &exitCode);
}

QString createLignoramaDatabase(const QString& name, bool withVersionTable, const QString& password) {
    // The two-argument arg() fills both places in one pass, so a name that contains %2 is not
    // expanded again.
    QString script =
        QStringLiteral("create database %1 user 'SYSDBA' password %2 default character set UTF8;\n")
            .arg(sqlQuoted(name), sqlQuoted(password));
    if (withVersionTable) {
        script +=
            QStringLiteral("create table T_VERSION_BASE (VER_VERSION integer not null, VER_DATE timestamp, "
                           "VER_OPTIMISATION smallint);\n"
                           "insert into T_VERSION_BASE values (2024, current_timestamp, 0);\n");
    }
    script += QStringLiteral(
        "create table INDIVIDU (CLE_FICHE integer not null primary key, NOM varchar(60), PRENOM varchar(90), "
        "SEXE smallint, DATE_NAISSANCE varchar(40));\n"
        "create table EVENEMENTS (EV_IND_CLEF integer not null primary key, EV_IND_KLE_FICHE integer, "
        "EV_IND_TYPE varchar(7), EV_IND_DATE_WRITEN varchar(100));\n"
        "insert into INDIVIDU values (1, 'Dupont', 'Jean', 1, '12 mars 1850');\n"
        "insert into INDIVIDU values (2, 'Lefèvre', 'Amélie', 2, '3 juin 1855');\n"
        "insert into INDIVIDU values (3, 'Dupont', 'Émile', 1, '1880');\n"
        "insert into EVENEMENTS values (1, 1, 'BIRT', '12 mars 1850');\n"
        "insert into EVENEMENTS values (2, 2, 'BIRT', '3 juin 1855');\n"
        "commit;\n");
    int exitCode = 0;
    // With -b isql stops at the first error and exits with a non-zero code. No database is named,
    // as the script creates its own and is connected to it afterwards.
    const QString output = runTool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b")},
                                   script.toUtf8(), &exitCode);
    // Empty means success to the caller, so a failure without output needs a text of its own.
    return exitCode == 0 ? QString() : (output.isEmpty() ? QStringLiteral("isql-fb failed") : output);
}

QString queryFirstValue(const QString& database, const QString& sql, const QString& password) {
    // Without headings the first line that is not blank is the value rather than the column's
    // name.
    const QString output =
        runIsql(database, QStringLiteral("set heading off;\n") + sql + QStringLiteral(";\n"), password);
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return QString();
}

QString gbakBackup(const QString& database, const QString& backupFile, const QString& password) {
    int exitCode = 0;
    const QString output = runTool(QStringLiteral("gbak"),
                                   {QStringLiteral("-B"), database, backupFile, QStringLiteral("-USER"),
                                    QStringLiteral("SYSDBA"), QStringLiteral("-PAS"), password},
                                   QByteArray(), &exitCode);
    return exitCode == 0 ? QString() : output;
}

QString testServer() {
    return qEnvironmentVariable("GARDEBASE_TEST_FB_SERVER");
}

QString testServerPassword() {
    const QString password = qEnvironmentVariable("GARDEBASE_TEST_FB_PASSWORD");
    return password.isEmpty() ? QStringLiteral("vortexpin") : password;
}

} // namespace fixtures
