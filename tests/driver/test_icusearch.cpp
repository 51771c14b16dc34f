// The program's answer to the engine's ICU guesses: one look-up in the folder of the ICU that the
// process has loaded, the engine's ICU found as before, every other library load and the
// system's Firebird files unchanged.
#include "driver/fbclient.h"
#include "driver/ibdatabase.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "driver/icusearch.h"
#include "tests/support/fbfixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

// Every file under the folder (links followed, as the client follows them), with its content's
// hash and its time of last change.
QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // the password file of the server's own account, say
        files.insert(path, QString::fromLatin1(
                               QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()) +
                               QLatin1Char(' ') + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs));
    }
    return files;
}

} // namespace

class TestIcuSearch : public QObject {
    Q_OBJECT

private slots:
    void requestedFile_data();
    void requestedFile();
    void aGuessIsOneLookUpInTheIcuFolder();
    void engineFindsItsIcuAndTheSystemFilesStayAsTheyWere();
};

void TestIcuSearch::requestedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    const QString icu = QStringLiteral("/usr/lib/x86_64-linux-gnu");
    QTest::newRow("the engine's first guess") << "libicuuc.so.5" << icu << icu + "/libicuuc.so.5";
    QTest::newRow("a guess with its minor version") << "libicuuc.so.4_19" << icu << icu + "/libicuuc.so.4_19";
    QTest::newRow("the collations' library") << "libicui18n.so.72" << icu << icu + "/libicui18n.so.72";
    QTest::newRow("another library") << "libQt6Gui.so.6" << icu << QString();
    QTest::newRow("another ICU library") << "libicudata.so.72" << icu << QString();
    QTest::newRow("a name with its folder") << "/opt/icu/libicuuc.so.72" << icu << QString();
    QTest::newRow("no ICU loaded") << "libicuuc.so.72" << QString() << QString();
}

void TestIcuSearch::requestedFile() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(
        QString::fromStdString(icusearch::requestedFile(name.toUtf8().constData(), folder.toStdString())),
        expected);
}

void TestIcuSearch::aGuessIsOneLookUpInTheIcuFolder() {
    // The toolkit's own ICU, loaded with this program.
    const QString folder = QString::fromStdString(ShortenEngineIcuSearch());
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFileInfo::exists(folder));

    // A version that is not there fails at the one place it was looked for, and says where.
    QVERIFY(!dlopen("libicuuc.so.5", RTLD_LAZY));
    const QString error = QString::fromLocal8Bit(dlerror());
    QVERIFY2(error.startsWith(folder + QStringLiteral("/libicuuc.so.5:")), qPrintable(error));

    // Any other library is searched for as the system does it.
    QVERIFY(!dlopen("libgardebase-absente.so.1", RTLD_LAZY));
    const QString other = QString::fromLocal8Bit(dlerror());
    QVERIFY2(other.startsWith(QStringLiteral("libgardebase-absente.so.1:")), qPrintable(other));
    void* found = dlopen("libfbclient.so.2", RTLD_LAZY);
    QVERIFY2(found, dlerror());
    dlclose(found);
}

void TestIcuSearch::engineFindsItsIcuAndTheSystemFilesStayAsTheyWere() {
    ShortenEngineIcuSearch();
    const QString configuration = fbclient::configurationFolder();
    QVERIFY(QFileInfo(configuration + QStringLiteral("/firebird.conf")).isFile());
    const QMap<QString, QString> before = snapshot(configuration);
    QVERIFY(!before.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("famille.fdb"));
    const QString created = fixtures::createLignoramaDatabase(name);
    QVERIFY2(created.isEmpty(), qPrintable(created));

    // This process's first attachment: the engine looks for its ICU now. Upper case of an
    // accented letter is the engine's ICU at work.
    TIBDatabase database;
    database.setDatabaseName(name);
    database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("lc_ctype=UTF8");
    database.Open();
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    transaction.StartTransaction();
    TIBSQL query(&database, &transaction);
    query.setSQL(QStringLiteral("select upper(_utf8 'généalogie') from rdb$database"));
    query.ExecQuery();
    QCOMPARE(query.FieldAsString(0), QStringLiteral("GÉNÉALOGIE"));
    query.Close();
    transaction.Commit();
    database.Close();

    // Nothing of the system's Firebird was written, nor its configuration moved.
    QCOMPARE(snapshot(configuration), before);
    QVERIFY(!qEnvironmentVariableIsSet("FIREBIRD"));
}

QTEST_GUILESS_MAIN(TestIcuSearch)
#include "test_icusearch.moc"
