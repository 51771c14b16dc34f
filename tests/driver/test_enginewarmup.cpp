// The engine started on a thread of its own: loaded once the warm-up ends, and a database opened
// meanwhile on the caller's thread is served as usual.
#include "driver/enginewarmup.h"
#include "driver/fbclient.h"
#include "driver/ibdatabase.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "platform/programnames.h"
#include "tests/support/fbfixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <link.h>

#include <cstring>

namespace {

// Callback of dl_iterate_phdr: returning 1 stops the walk and becomes its result, 0 goes on to the
// next object. Only the part after the last slash is compared, so the folder is irrelevant; an
// object whose name has no slash never matches.
int findLibrary(dl_phdr_info* info, size_t, void* data) {
    const char* name = static_cast<const char*>(data);
    const char* path = info->dlpi_name;
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    return slash && std::strcmp(slash + 1, name) == 0 ? 1 : 0;
}

// Whether the in-process engine's plugin is loaded in this process.
bool engineLoaded() {
    const QStringList engines = fbclient::localEnginesIn(fbclient::configuredProviders());
    if (engines.isEmpty())
        return false;
    // Kept in a local variable because the callback reads its bytes through a bare pointer during
    // the walk.
    QByteArray file = platform::pluginFileName(engines.first()).toUtf8();
    return dl_iterate_phdr(findLibrary, file.data()) != 0;
}

} // namespace

class TestEngineWarmUp : public QObject {
    Q_OBJECT

private slots:
    void engineIsLoadedOnceTheWarmUpEnds();
    void aDatabaseOpenedMeanwhileIsServed();
};

void TestEngineWarmUp::engineIsLoadedOnceTheWarmUpEnds() {
    // Must stay the first test: the slots run in the order of their declaration, and the next one
    // opens a database in this same process.
    QVERIFY(!engineLoaded());
    { const EngineWarmUp warmUp; }
    // The inner braces have already destroyed the warm-up, so this looks at the state after its
    // end.
    QVERIFY(engineLoaded());
}

void TestEngineWarmUp::aDatabaseOpenedMeanwhileIsServed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("famille.fdb"));
    const QString created = fixtures::createLignoramaDatabase(name);
    QVERIFY2(created.isEmpty(), qPrintable(created));

    // Declared before the database, so it is destroyed after it: the opening, the query and the
    // closing all happen within its lifetime.
    const EngineWarmUp warmUp;
    TIBDatabase database;
    database.setDatabaseName(name);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    database.Open();
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    transaction.StartTransaction();
    TIBSQL query(&database, &transaction);
    query.setSQL(QStringLiteral("select first(1) VER_VERSION from T_VERSION_BASE"));
    query.ExecQuery();
    QCOMPARE(query.FieldAsString(0), QStringLiteral("2024"));
    query.Close();
    transaction.Commit();
    database.Close();
}

QTEST_GUILESS_MAIN(TestEngineWarmUp)
#include "test_enginewarmup.moc"
