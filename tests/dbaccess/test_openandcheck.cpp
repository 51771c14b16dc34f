/*
 * Runs OpenAndCheckDatabase against real databases, some opened as local files by the client
 * library, one through a test server, and checks its result, its in/out values, the messages, the
 * login prompts, the pointer and what stays attached. initTestCase() builds the shared databases
 * once; init() and cleanup() give each row its own connection, transaction and owner. Function
 * hooks in openandcheck decide the surroundings: Shift, the library folder, the client's engine
 * and the login window. The open() helper makes the call and watches the pointer, while
 * LoginAnswers and MessageRecorder take the place of windows a person would answer.
 */
#include "dbaccess/connectionmessages.h"
#include "dbaccess/identfb.h"
#include "dbaccess/openandcheck.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "localdb/tiblocaldbsupport.h"
#include "platform/fileattributes.h"
#include "settings/admincredentials.h"
#include "settings/usersettings.h"
#include "tests/dbaccess/logindialoghelper.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"

#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace {

const QString versionTable = QStringLiteral("T_VERSION_BASE");
// Start of the message for a failed connection; a hint may follow, then the Firebird line and the
// error.
const QString serverPrefix = QStringLiteral("Erreur BASE : Impossible de se connecter à la base...\r\n\r\n");

// Answers the login window in place of a person and remembers what it was shown.
class LoginAnswers {
public:
    struct Answer {
        QString user, password, role;
    };
    // The values as they stood when the login was asked for, before an answer replaced them.
    struct Shown {
        QString databaseName, user, password, role;
    };

    // The handler is global and captures this, so the object must outlive each opening that may
    // ask for a login and must stay where it was built. The destructor puts back the handler found
    // here.
    LoginAnswers() : m_previous(openandcheck::LoginDialogHandler) {
        openandcheck::LoginDialogHandler = [this](const QString& name, QString& user, QString& password,
                                                  QString& role, QWidget*) {
            m_shown.append({name, user, password, role});
            // An empty queue counts as Cancel. A prompt that a test did not foresee thus cannot
            // block the run, yet it still shows up in shown().
            const std::optional<Answer> answer = m_answers.isEmpty() ? std::nullopt : m_answers.dequeue();
            // On a refusal the references are left as they were, like after a cancelled window.
            if (!answer)
                return false;
            user = answer->user;
            password = answer->password;
            role = answer->role;
            return true;
        };
    }
    ~LoginAnswers() { openandcheck::LoginDialogHandler = m_previous; }

    void accept(const QString& user, const QString& password, const QString& role = QString()) {
        m_answers.enqueue(Answer{user, password, role});
    }
    // A queued nullopt is a refusal at that turn, which lets a test cancel the first prompt and
    // accept the second.
    void cancel() { m_answers.enqueue(std::nullopt); }
    const QList<Shown>& shown() const { return m_shown; }

private:
    decltype(openandcheck::LoginDialogHandler) m_previous;
    QQueue<std::optional<Answer>> m_answers;
    QList<Shown> m_shown;
};

// The in/out values of one call, and what it gave.
struct Call {
    // By default a call is made as the administrator, without a password, role or character set,
    // and asks for the rights test.
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    QString characterSet;
    // On entry, whether to test for administrator rights; after a success, the outcome of that
    // test.
    bool rights = true;
    bool result = false;
};

} // namespace

class TestOpenAndCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void directPathChecksTheStructure_data();
    void directPathChecksTheStructure();
    void missingLocalFileTouchesNothing();
    void readOnlyFile_data();
    void readOnlyFile();
    void directPathServerError();
    void directPathClientErrorRetries_data();
    void directPathClientErrorRetries();
    void unexpectedErrorLeavesDetached();
    void pathChosenByClientLibrary_data();
    void pathChosenByClientLibrary();
    void loginAnswersReachTheWatchedConnection_data();
    void loginAnswersReachTheWatchedConnection();
    void serverPathShowsTheLastError_data();
    void serverPathShowsTheLastError();
    void storedAdministratorPasswordFillsAnEmptyPassword();
    void windowsShowTheNormalPointer_data();
    void windowsShowTheNormalPointer();
    void serverPathFirstAttempt();
    void serverPathLoginOnThirdAttempt();
    void serverPathCancelShowsLastError();
    void serverPathRealLoginWindow();
    void shiftAsksFirst_data();
    void shiftAsksFirst();
    void rightsOfOtherUsers_data();
    void rightsOfOtherUsers();
    void userWithoutGrantsIsRefused();
    void silentWhenDefaultDatabaseIsLignorama();
    void defaultDatabaseName();
    void parameterLines_data();
    void parameterLines();
    void moduleVariablesKeepTheFilledPassword();

private:
    Call open(Call call, const QString& databaseName,
              Qt::CursorShape callersPointer = Qt::PointingHandCursor);
    QString currentUser() const;
    // Builds host:path for a file in the temporary folder; the server has to see the same file
    // system, which a loopback server does.
    QString serverName(const QString& file) const {
        return m_server + QLatin1Char(':') + m_dir.filePath(file);
    }
    // Its QVERIFY failures return from this helper only: the calling test is marked failed but
    // runs on.
    void verifyLeftDetached() const;

    QTemporaryDir m_dir;
    QString m_server;
    QString m_password;
    QString m_withLibrary;    // a folder holding a client library file
    QString m_withoutLibrary; // a folder holding none
    // Made by init() and deleted by cleanup(), so hooks set on the connection do not reach the
    // next row.
    TIBDatabase* m_database = nullptr;
    TIBTransaction* m_transaction = nullptr;
    QWidget* m_owner = nullptr;
    // Stays true once an opening has mishandled the pointer, even if later openings in the same
    // row behave; cleanup() reports it.
    bool m_cursorLeft = false;
    // The real question whether the system's client opens files in-process.
    std::function<bool()> m_systemEngine;
    QString m_immutableFile; // made so by the test, made changeable again at its end
};

void TestOpenAndCheck::initTestCase() {
    // Kept before init() first replaces the hook; pathChosenByClientLibrary() asks it and
    // cleanupTestCase() puts it back.
    m_systemEngine = openandcheck::ClientOpensFilesInProcess;
    m_server = fixtures::testServer();
    m_password = fixtures::testServerPassword();
    // A failure here makes Qt Test skip the test functions, so nothing runs without a server.
    if (m_server.isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: start the loopback server (scripts/test does)");
    QVERIFY(m_dir.isValid());
    // Nothing of the real settings file or credential store: the administrator password is the default one.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home")));
    const QString home = m_dir.filePath(QStringLiteral("home"));
    SetSettingsLocationsForTesting(SettingsLocations{home + QStringLiteral("/bin/Gardebase"),
                                                     home + QStringLiteral("/bin/"), home,
                                                     home + QStringLiteral("/local")});
    SetAdminCredentialsStoreForTesting(QStringLiteral("Gardebase-tests-dbaccess"));

    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lib")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("nolib")));
    m_withLibrary = m_dir.filePath(QStringLiteral("lib"));
    m_withoutLibrary = m_dir.filePath(QStringLiteral("nolib"));
    // Only the file's name matters to these tests: it is created empty and lies in the folder that
    // counts as holding a client library.
    QFile library(m_withLibrary + QStringLiteral("/libfbclient.so.2"));
    QVERIFY(library.open(QIODevice::WriteOnly));

    QCOMPARE(fixtures::createLignoramaDatabase(m_dir.filePath(QStringLiteral("Famille.fdb"))), QString());
    // With false the version table is left out, which gives the database refused by the structure
    // check.
    QCOMPARE(fixtures::createLignoramaDatabase(m_dir.filePath(QStringLiteral("Ancienne.fdb")), false),
             QString());
    // Plain text under a database name, to get an error from the engine itself.
    QFile notADatabase(m_dir.filePath(QStringLiteral("Texte.fdb")));
    QVERIFY(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("Ceci n'est pas une base de données.\n");
    notADatabase.close();
    // Embedded access accepts any user: JEAN holds a privilege that he granted himself.
    const QString grants = fixtures::runIsql(
        m_dir.filePath(QStringLiteral("Famille.fdb")),
        QStringLiteral("grant select on T_VERSION_BASE to JEAN granted by JEAN;\ncommit;\n"));
    // runIsql gives its output back as text, so errors are looked for in it.
    QVERIFY2(!grants.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(grants));

    // On the server: a database, a reader granted by SYSDBA, an owner of his own
    // privileges, and a user without any grant.
    const QString serverDatabase = serverName(QStringLiteral("Serveur.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(serverDatabase, true, m_password), QString());
    // Accounts live in the server's security database and outlast the temporary folder; create or
    // alter lets the next run find them already there. GBPROPRIO is named as his own grantor,
    // which the rights test later counts as administrator.
    const QString users =
        fixtures::runIsql(serverDatabase,
                          QStringLiteral("create or alter user GBLECTEUR password 'lecteur1';\n"
                                         "create or alter user GBPROPRIO password 'proprio1';\n"
                                         "create or alter user GBSANSDROIT password 'sansdroit1';\n"
                                         "create or alter user GBAUTRE password 'autre1' using plugin Srp;\n"
                                         "commit;\n"
                                         "grant select on T_VERSION_BASE to GBLECTEUR;\n"
                                         "grant select on T_VERSION_BASE to GBPROPRIO granted by GBPROPRIO;\n"
                                         "grant select on T_VERSION_BASE to GBAUTRE;\n"
                                         "commit;\n"),
                          m_password);
    QVERIFY2(!users.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(users));
}

// Runs before each data row. The defaults lead to the server path without an early login: Shift
// up, no library beside the program, no engine in the client. A test may override these hooks
// afterwards and need not restore them, because the next init() sets all three again.
void TestOpenAndCheck::init() {
    openandcheck::ShiftKeyDown = [] { return false; };
    openandcheck::ClientLibraryFolder = [this] { return m_withoutLibrary; };
    // Unless a test asks for it, the system's client counts as one without its engine, so that
    // only a library beside the program decides.
    openandcheck::ClientOpensFilesInProcess = [] { return false; };
    m_owner = new QWidget;
    m_database = new TIBDatabase;
    m_transaction = new TIBTransaction;
    // The opening receives the connection and the transaction separately; they are tied together
    // here.
    m_transaction->setDefaultDatabase(m_database);
    m_cursorLeft = false;
}

// Runs after a row even when it failed midway. The immutable flag goes first, or the temporary
// folder could not be deleted. The transaction refers to the database and is deleted before it.
// The pointer check is last because a failing QVERIFY2 returns at once and would skip whatever
// followed.
void TestOpenAndCheck::cleanup() {
    if (!m_immutableFile.isEmpty()) {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_immutableFile});
        m_immutableFile.clear();
    }
    delete m_transaction;
    delete m_database;
    delete m_owner;
    m_transaction = nullptr;
    m_database = nullptr;
    m_owner = nullptr;
    // Empties the pointer stack, so a row that broke off inside an opening does not disturb the
    // next.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    QVERIFY2(!m_cursorLeft, "the opening left a cursor other than the normal one");
}

void TestOpenAndCheck::cleanupTestCase() {
    openandcheck::ClientOpensFilesInProcess = m_systemEngine;
    SetSettingsLocationsForTesting(std::nullopt);
}

// Takes the values by copy and returns them as the opening left them. If the opening throws, the
// lines after it are skipped and the pointer set here stays on the stack;
// unexpectedErrorLeavesDetached() relies on that.
Call TestOpenAndCheck::open(Call call, const QString& databaseName, Qt::CursorShape callersPointer) {
    // As during an operation, the caller's own pointer is showing when the opening starts; the
    // opening shows its busy pointer, then gives back the caller's, and only that one.
    QGuiApplication::setOverrideCursor(QCursor(callersPointer));
    call.result =
        OpenAndCheckDatabase(*m_database, databaseName, *m_transaction, call.characterSet, call.user,
                             call.password, call.role, versionTable, call.rights, m_owner);
    const QCursor* left = QGuiApplication::overrideCursor();
    // No pointer at all means the opening removed one too many; another shape means its own is
    // still on top.
    m_cursorLeft = m_cursorLeft || !left || left->shape() != callersPointer;
    QGuiApplication::restoreOverrideCursor();
    // With the caller's pointer gone the stack must be empty, otherwise a deeper one was left
    // behind.
    m_cursorLeft = m_cursorLeft || QGuiApplication::overrideCursor() != nullptr;
    return call;
}

// The user the server counts the attached connection as.
QString TestOpenAndCheck::currentUser() const {
    // Asks the server instead of reading Params(), so it tells who is really attached. It uses the
    // open transaction that a successful opening leaves.
    TIBSQL query(m_database, m_transaction);
    query.setSQL(QStringLiteral("select current_user from rdb$database"));
    query.ExecQuery();
    return query.FieldAsString(0).trimmed();
}

void TestOpenAndCheck::verifyLeftDetached() const {
    QVERIFY(!m_database->Connected());
    QVERIFY(!m_transaction->InTransaction());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestOpenAndCheck::directPathChecksTheStructure_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("rightsAsked");
    QTest::addColumn<bool>("expected");

    QTest::newRow("expected structure, rights asked") << "Famille.fdb" << true << true;
    QTest::newRow("expected structure, rights not asked") << "Famille.fdb" << false << true;
    QTest::newRow("no version table") << "Ancienne.fdb" << true << false;
}

// JEAN and LECTEUR go in to see what comes out: on success the user has become SYSDBA while the
// role is kept; when the structure is rejected, JEAN is still there and nothing stays attached.
void TestOpenAndCheck::directPathChecksTheStructure() {
    QFETCH(QString, file);
    QFETCH(bool, rightsAsked);
    QFETCH(bool, expected);
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    MessageRecorder messages;
    LoginAnswers login;

    Call call;
    call.user = QStringLiteral("JEAN");
    call.role = QStringLiteral("LECTEUR");
    call.rights = rightsAsked;
    call = open(call, m_dir.filePath(file));

    QCOMPARE(call.result, expected);
    QVERIFY(login.shown().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    if (expected) {
        QCOMPARE(messages.count(), 0);
        QVERIFY(m_database->Connected());
        QVERIFY(m_transaction->InTransaction());
        // The direct path connects as the administrator; the rights test follows the request.
        QCOMPARE(call.user, QStringLiteral("SYSDBA"));
        QCOMPARE(call.role, QStringLiteral("LECTEUR"));
        QCOMPARE(call.rights, rightsAsked);
    } else {
        QCOMPARE(messages.count(), 1);
        // The rest of the text is the engine's, so only the start and the table name are compared.
        const QString start = QStringLiteral(
            "Base trop ancienne ou corrompue.\r\n\r\nMessage reçu de Firebird : \r\nDynamic SQL Error\n");
        QVERIFY2(messages.last().text.startsWith(start), qPrintable(messages.last().text));
        QVERIFY(messages.last().text.contains(versionTable));
        QCOMPARE(messages.last().owner.data(), m_owner);
        QCOMPARE(messages.last().buttons, buttons({OK}));
        QCOMPARE(call.user, QStringLiteral("JEAN"));
        QCOMPARE(call.rights, rightsAsked);
        verifyLeftDetached();
    }
}

// The missing file is noticed before the parameters are written: Params() still holds the two
// lines set here, and the empty user and password have not been filled in. The earlier attachment
// and its transaction are closed all the same.
void TestOpenAndCheck::missingLocalFileTouchesNothing() {
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    // Attached beforehand to another database: the opening lets it go first.
    m_database->setDatabaseName(m_dir.filePath(QStringLiteral("Famille.fdb")));
    m_database->Params() = QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=utf8")};
    m_database->Open();
    m_transaction->StartTransaction();
    MessageRecorder messages;

    const QString missing = m_dir.filePath(QStringLiteral("Absente.fdb"));
    Call call;
    call.user.clear();
    call = open(call, missing);

    QVERIFY(!call.result);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text,
             QStringLiteral("Le fichier demandé :\r\n") + missing + "\r\nn'existe pas.");
    QCOMPARE(messages.last().kind, MessageKind::Error);
    QCOMPARE(messages.last().style, BoldText);
    QCOMPARE(m_database->Params(),
             (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=utf8")}));
    QCOMPARE(call.user, QString());
    QCOMPARE(call.password, QString());
    QCOMPARE(call.rights, true);
    verifyLeftDetached();
}

void TestOpenAndCheck::readOnlyFile_data() {
    QTest::addColumn<QList<DialogResult>>("answers");
    QTest::addColumn<bool>("clearable");
    QTest::addColumn<bool>("expected");

    using R = DialogResult;
    // The answers are given in order: first to using the read-only base, then to clearing the
    // attribute. The list's length also tells how many questions are expected.
    QTest::newRow("Yes, Yes: attribute cleared, opened") << QList<R>{R::Yes, R::Yes} << true << true;
    QTest::newRow("Yes, No: refused") << QList<R>{R::Yes, R::No} << true << false;
    QTest::newRow("No: refused at once") << QList<R>{R::No} << true << false;
    QTest::newRow("Yes, Yes, the attribute cannot be cleared: refused")
        << QList<R>{R::Yes, R::Yes} << false << false;
}

void TestOpenAndCheck::readOnlyFile() {
    QFETCH(QList<DialogResult>, answers);
    QFETCH(bool, clearable);
    QFETCH(bool, expected);
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    QString file = m_dir.filePath(QStringLiteral("LectureSeule.fdb"));
    // QFile::copy does not overwrite, and an earlier row may have left its copy.
    QFile::remove(file);
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("Famille.fdb")), file));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (!clearable) {
        if (geteuid() == 0) {
            // Even the administrator cannot change the permissions of an immutable file.
            QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}), 0);
            // Noted only after chattr succeeded; cleanup() then removes the flag, even if the row
            // fails.
            m_immutableFile = file;
        } else {
            // Another user's read-only file: only its owner may change its permissions.
            file = QStringLiteral("/proc/version");
        }
    }
    QVERIFY(platform::isReadOnly(file));
    MessageRecorder messages;
    for (DialogResult answer : answers)
        messages.answer(answer);

    const Call call = open(Call(), file);

    QCOMPARE(call.result, expected);
    QStringList texts;
    for (const MessageRecorder::Message& message : messages.messages())
        texts << message.text;
    // The first question comes in each row, the second only after a Yes, and the refusal closes
    // the rows that do not open.
    QStringList expectedTexts{AskUseReadOnlyDatabase().text};
    if (answers.size() > 1)
        expectedTexts << AskClearReadOnly().text;
    if (!expected)
        expectedTexts << QStringLiteral("Impossible d'utiliser le logiciel avec une base en lecture seule.");
    QCOMPARE(texts, expectedTexts);
    QCOMPARE(messages.messages().first().buttons, buttons({Yes, No}));
    // The attribute is gone exactly when the opening succeeded; a No or a failed change leaves the
    // file read-only.
    QCOMPARE(platform::isReadOnly(file), !expected);
    if (!clearable)
        QCOMPARE(texts.size(), 3); // both questions answered Yes, then the refusal
    if (expected) {
        // Only the owner's write permission was added.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
        m_database->Close();
    } else {
        verifyLeftDetached();
    }
}

// Opens the text file once with a bare TIBDatabase to learn the engine's own words, then expects
// the opening to show exactly those, without an owner. An error of this class ends the direct
// path: no login and no retry, in contrast with the client error tested next.
void TestOpenAndCheck::directPathServerError() {
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    const QString file = m_dir.filePath(QStringLiteral("Texte.fdb"));
    QString engineText;
    try {
        TIBDatabase probe;
        probe.setDatabaseName(file);
        probe.Open();
    } catch (const EIBInterBaseError& error) {
        engineText = error.Message();
    }
    // An empty text would mean the probe opened the file, and the comparison below would prove
    // nothing.
    QVERIFY(!engineText.isEmpty());
    MessageRecorder messages;
    LoginAnswers login;

    const Call call = open(Call(), file);

    QVERIFY(!call.result);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, engineText);
    QCOMPARE(messages.last().owner.data(), nullptr);
    QVERIFY(login.shown().isEmpty());
    verifyLeftDetached();
}

// clientFailures is the number of connections that fail before one goes through: with 1 the retry
// succeeds, with 2 it fails as well.
void TestOpenAndCheck::directPathClientErrorRetries_data() {
    QTest::addColumn<int>("clientFailures");
    QTest::addColumn<bool>("loginAccepted");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("expectedRights");

    // JEAN granted himself his privilege: he counts as administrator, though the structure check never ran.
    QTest::newRow("retry succeeds after the login") << 1 << true << true << true;
    // Cancelling the login does not stop the retry; it still runs, and the user stays SYSDBA.
    QTest::newRow("retry succeeds after a cancelled login") << 1 << false << true << true;
    QTest::newRow("retry fails too") << 2 << true << false << true;
}

void TestOpenAndCheck::directPathClientErrorRetries() {
    QFETCH(int, clientFailures);
    QFETCH(bool, loginAccepted);
    QFETCH(bool, expected);
    QFETCH(bool, expectedRights);
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    int failuresLeft = clientFailures;
    // The post-decrement makes the first clientFailures connections throw and lets the later ones
    // pass. The class EIBClientError is what separates this case from a server error, which is not
    // retried.
    m_database->BeforeConnect = [&failuresLeft](TIBDatabase&) {
        if (failuresLeft-- > 0)
            throw EIBClientError(QStringLiteral("Bibliothèque cliente introuvable."));
    };
    MessageRecorder messages;
    LoginAnswers login;
    if (loginAccepted)
        login.accept(QStringLiteral("JEAN"), QStringLiteral("secret"));
    else
        login.cancel();

    const QString file = m_dir.filePath(QStringLiteral("Famille.fdb"));
    Call call;
    call.password = QStringLiteral("ancien");
    call = open(call, file);

    QCOMPARE(call.result, expected);
    QCOMPARE(login.shown().size(), 1);
    // The window starts from the password the caller passed in.
    QCOMPARE(login.shown().first().password, QStringLiteral("ancien"));
    QCOMPARE(call.user, loginAccepted ? QStringLiteral("JEAN") : QStringLiteral("SYSDBA"));
    if (expected) {
        QCOMPARE(messages.count(), 0);
        QVERIFY(m_database->Connected());
        QVERIFY(m_transaction->InTransaction());
        QCOMPARE(call.rights, expectedRights);
    } else {
        QCOMPARE(messages.count(), 1);
        // A local path gets no hint after a retry, so the Firebird line follows the failure line
        // directly.
        QCOMPARE(messages.last().text,
                 serverPrefix + "Message reçu de Firebird : \r\nBibliothèque cliente introuvable.");
        QCOMPARE(call.rights, true);
        verifyLeftDetached();
    }
}

void TestOpenAndCheck::unexpectedErrorLeavesDetached() {
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    MessageRecorder messages;
    // Fails once attached, in the middle of the structure check.
    int opens = 0;
    // Lets the first connection through and throws at the second. The exception is no database
    // error, so the opening must swallow it, return false and show nothing, still detaching.
    m_database->BeforeConnect = [&opens](TIBDatabase&) {
        if (++opens == 2)
            throw std::runtime_error("plus de mémoire");
    };
    Call call = open(Call(), m_dir.filePath(QStringLiteral("Famille.fdb")));
    QVERIFY(!call.result);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(call.rights, true);
    verifyLeftDetached();

    // An error from a message itself escapes, and still leaves the normal cursor.
    const auto previous = MessageDialogHandler;
    MessageDialogHandler = [](const QString&, MessageKind, DialogButtons, QWidget*,
                              TextStyle) -> DialogResult { throw std::runtime_error("fenêtre impossible"); };
    // The missing file leads to a message, whose handler throws; this time the exception has to
    // reach the caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, open(Call(), m_dir.filePath(QStringLiteral("Absente.fdb"))));
    MessageDialogHandler = previous;
    // The opening took its busy pointer back; the one the caller showed is still there.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // open() was left by the exception before its own restore, so the pointer is removed here;
    // verifyLeftDetached() requires that none remains.
    QGuiApplication::restoreOverrideCursor();
    verifyLeftDetached();
}

void TestOpenAndCheck::pathChosenByClientLibrary_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("libraryBeside");
    QTest::addColumn<bool>("systemEngine"); // the real answer of this machine's client, else none
    // With Shift held in each row, 0 prompts reveals the direct path and 1 the server path.
    QTest::addColumn<int>("prompts");

    // Shift asks for the login window on the server path only.
    QTest::newRow("local file, library beside: direct path") << "local" << true << false << 0;
    QTest::newRow("local file, no library, no engine: server path") << "local" << false << false << 1;
    QTest::newRow("local file, the system's client with its engine: direct path")
        << "local" << false << true << 0;
    QTest::newRow("name without colon, the system's client with its engine: direct path")
        << "bare" << false << true << 0;
    QTest::newRow("name without colon, library beside: direct path") << "bare" << true << false << 0;
    QTest::newRow("host:path, library beside and engine: server path") << "server" << true << true << 1;
}

void TestOpenAndCheck::pathChosenByClientLibrary() {
    QFETCH(QString, form);
    QFETCH(bool, libraryBeside);
    QFETCH(bool, systemEngine);
    QFETCH(int, prompts);
    openandcheck::ClientLibraryFolder = [this, libraryBeside] {
        return libraryBeside ? m_withLibrary : m_withoutLibrary;
    };
    // These rows rely on a client whose engine is installed; elsewhere they fail here, before the
    // opening.
    if (systemEngine) {
        // This machine's client has its engine installed: the question must say so.
        QVERIFY(m_systemEngine());
        openandcheck::ClientOpensFilesInProcess = m_systemEngine;
    }
    openandcheck::ShiftKeyDown = [] { return true; };
    MessageRecorder messages;
    LoginAnswers login;
    login.accept(QStringLiteral("SYSDBA"), m_password);

    QString name = m_dir.filePath(QStringLiteral("Famille.fdb"));
    const QString previousFolder = QDir::currentPath();
    if (form == QLatin1String("bare")) {
        // A bare file name: the engine finds it in its working folder.
        name = QStringLiteral("Famille.fdb");
        // The working folder belongs to the whole process, so it is put back right after the
        // opening, ahead of the checks that may return early.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    } else if (form == QLatin1String("server")) {
        name = serverName(QStringLiteral("Serveur.fdb"));
    }
    const Call call = open(Call(), name);
    QDir::setCurrent(previousFolder);
    QVERIFY(call.result);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(login.shown().size(), prompts);
    m_database->Close();
}

void TestOpenAndCheck::loginAnswersReachTheWatchedConnection_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("connectedAs");

    QTest::newRow("another user and his password") << "GBAUTRE"
                                                   << "autre1" << true << "GBAUTRE";
    QTest::newRow("another user, a wrong password: refused") << "GBAUTRE"
                                                             << "faux" << false << "";
    QTest::newRow("the administrator, no password typed: the stored one") << "SYSDBA"
                                                                          << "" << true << "SYSDBA";
    QTest::newRow("nothing typed: the administrator") << ""
                                                      << "" << true << "SYSDBA";
}

// The caller's password is the right one for SYSDBA, so in the GBAUTRE rows an opening that
// ignored the login answers would still connect, but as the wrong user. currentUser() catches that
// by asking the server. The watched connection can take its name from the support object's
// callback, which is therefore given the same name.
void TestOpenAndCheck::loginAnswersReachTheWatchedConnection() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, expected);
    QFETCH(QString, connectedAs);
    // The main window's connection: its attachments go through the local database support.
    const QString name = serverName(QStringLiteral("Serveur.fdb"));
    // Local to this function, so it is destroyed before cleanup() deletes the database it watches.
    TIBLocalDBSupport support;
    support.setDatabase(m_database);
    support.OnGetDatabaseName = [name](QString& path) { path = name; };
    openandcheck::ShiftKeyDown = [] { return true; };
    MessageRecorder messages;
    LoginAnswers login;
    login.accept(user, password);

    Call call;
    call.password = m_password;
    call = open(call, name);

    QCOMPARE(call.result, expected);
    QCOMPARE(login.shown().size(), 1);
    if (expected) {
        QCOMPARE(currentUser(), connectedAs);
        QCOMPARE(messages.count(), 0);
        m_database->Close();
    } else {
        QCOMPARE(messages.count(), 1);
        verifyLeftDetached();
    }
}

void TestOpenAndCheck::serverPathShowsTheLastError_data() {
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("answers"); // "USER/password" accepted, in order
    QTest::addColumn<QString>("shown");       // "rights" or "connection"

    // Each row's attempts fail with two different errors: only the last one is shown.
    QTest::newRow("wrong password twice, then a user without grants")
        << false << "SYSDBA"
        << "mauvais" << QStringList{"GBSANSDROIT/sansdroit1"} << "rights";
    QTest::newRow("no grants twice, then a wrong password")
        << false << "GBSANSDROIT"
        << "sansdroit1" << QStringList{"SYSDBA/mauvais"} << "connection";
    // An accepted Shift login that fails is not asked again, even when the next answer would do.
    QTest::newRow("Shift, a user without grants")
        << true << "SYSDBA"
        << "@right" << QStringList{"GBSANSDROIT/sansdroit1", "SYSDBA/@right"} << "rights";
    QTest::newRow("Shift, a wrong password")
        << true << "GBSANSDROIT"
        << "sansdroit1" << QStringList{"SYSDBA/mauvais", "SYSDBA/@right"} << "connection";
}

// Without Shift, the caller's values are tried twice and the queued login serves the third
// attempt; with Shift, the login comes before the first. One prompt is expected either way, so in
// the Shift rows the second queued answer, which would have connected, stays unused.
void TestOpenAndCheck::serverPathShowsTheLastError() {
    QFETCH(bool, shift);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, answers);
    QFETCH(QString, shown);
    // Turns @right in a row into the server password read by initTestCase().
    const auto real = [this](QString text) { return text.replace(QStringLiteral("@right"), m_password); };
    openandcheck::ShiftKeyDown = [shift] { return shift; };
    MessageRecorder messages;
    LoginAnswers login;
    // Cuts at the first slash only: the user is before it and all the rest is the password, even
    // if that holds another slash.
    for (const QString& answer : std::as_const(answers))
        login.accept(answer.section(QLatin1Char('/'), 0, 0), real(answer.section(QLatin1Char('/'), 1)));
    const QString name = serverName(QStringLiteral("Serveur.fdb"));
    Call call;
    call.user = user;
    call.password = real(password);
    call = open(call, name);

    QVERIFY(!call.result);
    QCOMPARE(login.shown().size(), 1);
    QCOMPARE(messages.count(), 1);
    const QString text = messages.last().text;
    // A user who attached but may not read the version table gets the rights message; one who
    // could not attach gets the connection message with its hint.
    if (shown == QLatin1String("rights")) {
        QVERIFY2(text.startsWith(QStringLiteral("Vous êtes bien identifié sur ce serveur")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("no permission"), Qt::CaseInsensitive));
    } else {
        QVERIFY2(text.startsWith(serverPrefix + ConnectHint(name)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("password"), Qt::CaseInsensitive));
    }
    verifyLeftDetached();
}

// Embedded access does not check the password, so the opening succeeds with one no server knows.
// That allows checking that the stored password went both into the connection parameters and back
// into the caller's variable.
void TestOpenAndCheck::storedAdministratorPasswordFillsAnEmptyPassword() {
    SetAdminCredentials(QStringLiteral("SYSDBA"), QStringLiteral("Nouveau-Secret"));
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    MessageRecorder messages;
    Call call;
    call.password.clear();
    call = open(call, m_dir.filePath(QStringLiteral("Famille.fdb")));
    // Copied before closing, and the credentials are reset before the checks, since a failed check
    // returns early and would leave them for later tests.
    const QStringList params = m_database->Params();
    m_database->Close();
    ResetAdminCredentials();

    QVERIFY(call.result);
    QCOMPARE(call.password, QStringLiteral("Nouveau-Secret"));
    QVERIFY(params.contains(QStringLiteral("password=Nouveau-Secret")));
}

void TestOpenAndCheck::windowsShowTheNormalPointer_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("messages");

    QTest::newRow("missing local file") << "missing" << 1;
    // Two questions, answered Yes then No, followed by the refusal.
    QTest::newRow("read-only questions and refusal") << "readonly" << 3;
    QTest::newRow("structure rejected") << "old" << 1;
    QTest::newRow("server error of the direct path") << "damaged" << 1;
    QTest::newRow("last error of the server path") << "server" << 1;
    QTest::newRow("real login window") << "login" << 0;
}

void TestOpenAndCheck::windowsShowTheNormalPointer() {
    QFETCH(QString, situation);
    QFETCH(int, messages);
    MessageRecorder recorder;
    // Filled only for the server row: building it replaces the login handler, and the login row
    // needs the real window.
    std::optional<LoginAnswers> login;
    QString name;
    Call call;
    if (situation == QLatin1String("missing")) {
        name = m_dir.filePath(QStringLiteral("Absente.fdb"));
    } else if (situation == QLatin1String("readonly")) {
        name = m_dir.filePath(QStringLiteral("Pointeur.fdb"));
        QFile::remove(name);
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("Famille.fdb")), name));
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner));
        recorder.answer(DialogResult::Yes);
        recorder.answer(DialogResult::No);
    } else if (situation == QLatin1String("old") || situation == QLatin1String("damaged")) {
        openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
        name = m_dir.filePath(situation == QLatin1String("old") ? QStringLiteral("Ancienne.fdb")
                                                                : QStringLiteral("Texte.fdb"));
    } else {
        name = serverName(QStringLiteral("Serveur.fdb"));
        // A wrong password makes the first attempts fail and brings up the login.
        call.password = QStringLiteral("mauvais");
        if (situation == QLatin1String("server")) {
            login.emplace();
            login->cancel();
        }
    }
    // Stays empty if the callback never runs, so a window that did not appear fails the comparison
    // at the end.
    std::optional<Qt::CursorShape> loginPointer;
    if (situation == QLatin1String("login")) {
        whenLoginDialogShown([&](TFBLoginDlg& dialog) {
            const QCursor* pointer = QGuiApplication::overrideCursor();
            // No override pointer means the window shows the ordinary arrow.
            loginPointer = pointer ? pointer->shape() : Qt::ArrowCursor;
            dialog.Password->setText(m_password);
            dialog.OKButton->click();
        });
    }

    // Inside an operation: its busy pointer shows as the opening starts, and comes back after it.
    call = open(call, name, Qt::WaitCursor);

    QCOMPARE(recorder.count(), messages);
    // The login row records no message, so this loop checks nothing there; loginPointer covers it.
    for (const MessageRecorder::Message& message : recorder.messages())
        QCOMPARE(message.pointer, Qt::ArrowCursor);
    if (situation == QLatin1String("login")) {
        QVERIFY(call.result);
        QCOMPARE(loginPointer, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        m_database->Close();
    }
}

void TestOpenAndCheck::serverPathFirstAttempt() {
    MessageRecorder messages;
    LoginAnswers login;
    Call call;
    call.user = QStringLiteral("GBLECTEUR");
    call.password = QStringLiteral("lecteur1");
    call.role = QStringLiteral("LECTEUR");
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));

    QVERIFY(call.result);
    QCOMPARE(messages.count(), 0);
    QVERIFY(login.shown().isEmpty());
    QVERIFY(m_database->Connected());
    QVERIFY(m_transaction->InTransaction());
    // A success at the first attempt, without a login before it, counts as the administrator.
    QCOMPARE(call.user, QStringLiteral("SYSDBA"));
    // The given role is dropped here, whereas the direct path hands it back.
    QCOMPARE(call.role, QString());
    QCOMPARE(call.rights, true);
}

// The wrong password spoils the first two attempts and the login comes before the third. The
// window is given that failed password to start from; the accepted one then replaces it both in
// the caller's variable and in Params().
void TestOpenAndCheck::serverPathLoginOnThirdAttempt() {
    MessageRecorder messages;
    LoginAnswers login;
    login.accept(QStringLiteral("SYSDBA"), m_password);
    Call call;
    call.password = QStringLiteral("mauvais");
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));

    QVERIFY(call.result);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(login.shown().size(), 1);
    QCOMPARE(login.shown().first().databaseName, serverName(QStringLiteral("Serveur.fdb")));
    QCOMPARE(login.shown().first().password, QStringLiteral("mauvais"));
    QCOMPARE(call.password, m_password);
    QCOMPARE(call.rights, true);
    QVERIFY(m_database->Params().contains(QStringLiteral("password=") + m_password));
}

// After a cancelled login the error of the attempts is shown and nothing checked here is altered:
// the wrong password and rights = false come back as they went in.
void TestOpenAndCheck::serverPathCancelShowsLastError() {
    MessageRecorder messages;
    LoginAnswers login;
    login.cancel();
    const QString name = serverName(QStringLiteral("Serveur.fdb"));
    Call call;
    call.password = QStringLiteral("mauvais");
    call.rights = false;
    call = open(call, name);

    QVERIFY(!call.result);
    QCOMPARE(login.shown().size(), 1);
    QCOMPARE(messages.count(), 1);
    const QString expectedStart =
        serverPrefix + ConnectHint(name) + QStringLiteral("Message reçu de Firebird : \r\n");
    const QString text = messages.last().text;
    QVERIFY2(text.startsWith(expectedStart), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("que l'adresse du serveur \"") + m_server + "\" est bonne"));
    // The server's own text must follow the fixed part; its wording is not compared.
    QVERIFY(text.size() > expectedStart.size());
    QCOMPARE(messages.last().owner.data(), m_owner);
    QCOMPARE(call.password, QStringLiteral("mauvais"));
    QCOMPARE(call.rights, false);
    verifyLeftDetached();
}

// No LoginAnswers here, so the real handler opens the window. The blanks put around the password
// must be trimmed, or the returned password would differ from the server's.
void TestOpenAndCheck::serverPathRealLoginWindow() {
    MessageRecorder messages;
    QString shownName;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        shownName = dialog.DatabaseName->text();
        dialog.Password->setText(QStringLiteral("  ") + m_password + QStringLiteral(" "));
        dialog.OKButton->click();
    });
    Call call;
    call.password = QStringLiteral("mauvais");
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));
    QVERIFY(call.result);
    QCOMPARE(shownName, serverName(QStringLiteral("Serveur.fdb")));
    QCOMPARE(call.password, m_password);
    QCOMPARE(messages.count(), 0);
}

void TestOpenAndCheck::shiftAsksFirst_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("user");

    QTest::newRow("accepted: connects as the given user") << "mauvais" << true << 1 << "GBLECTEUR";
    QTest::newRow("cancelled, right password: as without Shift") << "vortexpin" << false << 1 << "SYSDBA";
    QTest::newRow("cancelled, wrong password: prompted again before the third attempt")
        << "mauvais" << false << 2 << "SYSDBA";
}

// Shift brings the login before the first attempt. A cancel there falls back to the caller's
// values: the right password connects at once, after 1 prompt, while the wrong one fails twice and
// prompts again, 2 in all, and the second queued answer is accepted.
void TestOpenAndCheck::shiftAsksFirst() {
    QFETCH(QString, password);
    QFETCH(bool, accept);
    QFETCH(int, prompts);
    QFETCH(QString, user);
    openandcheck::ShiftKeyDown = [] { return true; };
    MessageRecorder messages;
    LoginAnswers login;
    if (accept) {
        login.accept(QStringLiteral("GBLECTEUR"), QStringLiteral("lecteur1"), QStringLiteral("LECTEUR"));
    } else {
        login.cancel();
        login.accept(QStringLiteral("SYSDBA"), m_password);
    }
    Call call;
    call.password = password == QStringLiteral("vortexpin") ? m_password : password;
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));

    QVERIFY(call.result);
    QCOMPARE(login.shown().size(), prompts);
    QCOMPARE(login.shown().first().user, QStringLiteral("SYSDBA"));
    QCOMPARE(call.user, user);
    // The reader's privilege was granted by SYSDBA: he is no administrator.
    QCOMPARE(call.rights, !accept);
    // The accepted login keeps its role; the cancelled rows end without one.
    QCOMPARE(call.role, accept ? QStringLiteral("LECTEUR") : QString());
    QCOMPARE(messages.count(), 0);
}

void TestOpenAndCheck::rightsOfOtherUsers_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("expected");

    QTest::newRow("privilege granted by SYSDBA") << "GBLECTEUR"
                                                 << "lecteur1" << true << false;
    // Grantor and user are the same here, which is what the rights test looks for; fixed-width
    // names in the system tables come back padded with spaces, so a plain comparison would miss
    // the match.
    QTest::newRow("privilege granted by himself, padding ignored") << "GBPROPRIO"
                                                                   << "proprio1" << true << true;
    QTest::newRow("not asked") << "GBPROPRIO"
                               << "proprio1" << false << false;
    // Even for the administrator the answer stays false when the test was not asked for.
    QTest::newRow("SYSDBA not asked") << "SYSDBA"
                                      << "vortexpin" << false << false;
}

void TestOpenAndCheck::rightsOfOtherUsers() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, asked);
    QFETCH(bool, expected);
    // Through the login window before the first attempt, so the user is kept as given.
    openandcheck::ShiftKeyDown = [] { return true; };
    MessageRecorder messages;
    LoginAnswers login;
    // The administrator's password comes from the test server's settings, the others' from the
    // row.
    login.accept(user, user == QStringLiteral("SYSDBA") ? m_password : password);
    Call call;
    call.rights = asked;
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));
    QVERIFY(call.result);
    QCOMPARE(call.user, user);
    QCOMPARE(call.rights, expected);
}

// The user can attach but not read the version table, so the attempts fail in the structure check,
// not at the connection. The login is asked once and cancelled, and the last refusal is what gets
// shown.
void TestOpenAndCheck::userWithoutGrantsIsRefused() {
    MessageRecorder messages;
    LoginAnswers login;
    login.cancel();
    Call call;
    call.user = QStringLiteral("GBSANSDROIT");
    call.password = QStringLiteral("sansdroit1");
    call.rights = true;
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));

    QVERIFY(!call.result);
    QCOMPARE(login.shown().size(), 1);
    QCOMPARE(messages.count(), 1);
    const QString start = QStringLiteral("Vous êtes bien identifié sur ce serveur mais vous ne possédez\r\n"
                                         "pas les droits d'utilisation de cette base de données ou\r\n"
                                         "la base n'a pas la structure attendue.\r\n\r\n"
                                         "Message reçu de Firebird : \r\n");
    QVERIFY2(messages.last().text.startsWith(start), qPrintable(messages.last().text));
    QVERIFY(messages.last().text.contains(QStringLiteral("no permission"), Qt::CaseInsensitive));
    QCOMPARE(call.rights, true);
    verifyLeftDetached();
}

// When the default database in the settings is Lignorama.fdb, a failed opening stays silent. The
// second opening fails the same way with another default and shows one message, which proves that
// the silence came from the setting.
void TestOpenAndCheck::silentWhenDefaultDatabaseIsLignorama() {
    OpenUserSettings();
    WriteSettingString(QStringLiteral("Path"), QStringLiteral("PathFileNameBdd"),
                       QStringLiteral("Lignorama.fdb"));

    MessageRecorder messages;
    LoginAnswers login;
    login.cancel();
    Call call;
    call.password = QStringLiteral("mauvais");
    call = open(call, serverName(QStringLiteral("Serveur.fdb")));
    // The count is kept and compared after ReleaseUserSettings(), so a failed check cannot leave
    // the settings open.
    const int silentCount = messages.count();

    // Any other default database: the last error is shown.
    WriteSettingString(QStringLiteral("Path"), QStringLiteral("PathFileNameBdd"),
                       QStringLiteral("Famille.fdb"));
    login.cancel();
    const Call shown = open(call, serverName(QStringLiteral("Serveur.fdb")));
    ReleaseUserSettings();

    QVERIFY(!call.result);
    QCOMPARE(silentCount, 0);
    QVERIFY(!shown.result);
    QCOMPARE(messages.count(), 1);
    verifyLeftDetached();
}

// An empty name is expected in two cases, without a settings file and with settings whose Path
// section lacks the key; a present key comes back unchanged.
void TestOpenAndCheck::defaultDatabaseName() {
    QFile::remove(UserSettingsFileName());
    QCOMPARE(ReadDefaultDatabaseName(), QString()); // no settings image
    OpenUserSettings();
    WriteSettingString(QStringLiteral("Path"), QStringLiteral("Autre"), QStringLiteral("x.fdb"));
    const QString withoutKey = ReadDefaultDatabaseName();
    WriteSettingString(QStringLiteral("Path"), QStringLiteral("PathFileNameBdd"),
                       QStringLiteral("C:\\Bases\\Famille.fdb"));
    const QString withKey = ReadDefaultDatabaseName();
    // Released and deleted before the last comparisons, so a failure does not leak this file into
    // later tests.
    ReleaseUserSettings();
    QFile::remove(UserSettingsFileName());
    QCOMPARE(withoutKey, QString());
    QCOMPARE(withKey, QStringLiteral("C:\\Bases\\Famille.fdb"));
}

void TestOpenAndCheck::parameterLines_data() {
    QTest::addColumn<QString>("characterSet");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("expected");

    const QString user = QStringLiteral("user_name=SYSDBA");
    const QString password = QStringLiteral("password=pw");
    // User and password lines come first in each case; a character set or role adds a line only
    // when it is not empty, the character set before the role.
    QTest::newRow("neither") << ""
                             << "" << QStringList{user, password};
    QTest::newRow("character set") << "utf8"
                                   << "" << QStringList{user, password, "lc_ctype=utf8"};
    QTest::newRow("role") << ""
                          << "LECTEUR" << QStringList{user, password, "sql_role_name=LECTEUR"};
    QTest::newRow("both, in order") << "utf8"
                                    << "LECTEUR"
                                    << QStringList{user, password, "lc_ctype=utf8", "sql_role_name=LECTEUR"};
}

void TestOpenAndCheck::parameterLines() {
    QFETCH(QString, characterSet);
    QFETCH(QString, role);
    QFETCH(QStringList, expected);
    // Old lines of the same kinds, which must be replaced, not joined by the new ones; they have
    // to vanish even when the row sets neither.
    m_database->Params() =
        QStringList{QStringLiteral("lc_ctype=win1252"), QStringLiteral("sql_role_name=OLD")};
    ApplyConnectionParams(*m_database, QStringLiteral("SYSDBA"), QStringLiteral("pw"), role, characterSet);
    QCOMPARE(m_database->Params(), expected);

    // The same lines reach the connection that the opening attaches.
    openandcheck::ClientLibraryFolder = [this] { return m_withLibrary; };
    MessageRecorder messages;
    Call call;
    call.password = QStringLiteral("pw");
    call.characterSet = characterSet;
    call.role = role;
    call = open(call, m_dir.filePath(QStringLiteral("Famille.fdb")));
    QVERIFY(call.result);
    QCOMPARE(m_database->Params(), expected);
}

// The module variables are passed by reference and outlive the call, so they end up holding what
// the opening filled in: the administrator's name and the default password. They are cleared first
// because they are global and may hold values from elsewhere. No login is expected, since the
// filled-in values work without one.
void TestOpenAndCheck::moduleVariablesKeepTheFilledPassword() {
    ConnectionUser.clear();
    ConnectionPassword.clear();
    ConnectionRole.clear();
    MessageRecorder messages;
    LoginAnswers login;
    bool rights = true;
    QVERIFY(OpenAndCheckDatabase(*m_database, serverName(QStringLiteral("Serveur.fdb")), *m_transaction,
                                 QStringLiteral("utf8"), ConnectionUser, ConnectionPassword, ConnectionRole,
                                 versionTable, rights, m_owner));
    QCOMPARE(ConnectionUser, QStringLiteral("SYSDBA"));
    QCOMPARE(ConnectionPassword, QStringLiteral("vortexpin"));
    QVERIFY(login.shown().isEmpty());
    QVERIFY(rights);
}

QTEST_MAIN(TestOpenAndCheck)
#include "test_openandcheck.moc"
