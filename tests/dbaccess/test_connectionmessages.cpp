/*
 * Pins down the French wording of the connection messages, character by character, together with
 * their buttons and whether they take the caller's window as owner. The expected texts of a failed
 * connection are rebuilt here from shared pieces in a fixed order: failure line, hint, Firebird
 * line, error text. Table-driven cases feed a name and a path style to the message builders; the
 * last case sends messages through ShowConnectionMessage with a MessageRecorder in place of the
 * dialog. The hint differs between the first failure and the retry, so each has its own table.
 */
#include "dbaccess/connectionmessages.h"
#include "tests/support/messagerecorder.h"

#include <QTest>
#include <QWidget>

using platform::PathStyle;

namespace {

const QString cannotConnect = QStringLiteral("Erreur BASE : Impossible de se connecter à la base...\r\n\r\n");
const QString firebird = QStringLiteral("Message reçu de Firebird : \r\n");

// Ends with two line breaks. A first failure adds two more after it and a retry adds none, so the
// rows of connectFailed append them and those of retryFailed do not.
QString aliasHint(const QString& name) {
    return QStringLiteral("Vérifiez que le serveur Firebird est installé,\r\n"
                          "éventuellement que l'alias de la base \r\n\"") +
           name +
           QStringLiteral(
               "\"\r\nest bien défini dans le fichier databases.conf de l'installation d'Lignorama,\r\n"
               "et que le fichier correspondant existe.\r\n\r\n");
}

// Ends without a line break, so each row using it appends the two that separate it from the
// Firebird line.
QString networkHint(const QString& host, const QString& alias) {
    return QStringLiteral(
               "Vérifiez que vous êtes bien connecté à votre réseau,\r\n\r\nque l'adresse du serveur \"") +
           host + QStringLiteral("\" est bonne,\r\n\r\nque l'alias de la base \"") + alias +
           QStringLiteral(
               "\"est bien défini sur le serveur,\r\n\r\nque le fichier correspondant existe,\r\n\r\n"
               "et que l'identifiant et le mot de passe fournis lors de la connexion\r\n"
               "sont bien enregistrés sur le serveur.");
}

// Carries its own three line breaks; the rows add nothing to it.
const QString fileHint = QStringLiteral("Vérifiez que son fichier existe.\r\n\r\n\r\n");

} // namespace

class TestConnectionMessages : public QObject {
    Q_OBJECT

private slots:
    void shownMessages_data();
    void shownMessages();
    void connectFailed_data();
    void connectFailed();
    void retryFailed_data();
    void retryFailed();
    void noRights();
    void shownInBoldWithTheRightOwner();
};

void TestConnectionMessages::shownMessages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DialogButtons>("buttons");
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<DialogButtons>("expectedButtons");
    QTest::addColumn<bool>("expectedWithOwner");

    // The streamed values fill the columns by position, and Qt Test checks their types: first the
    // three taken from the message itself, then the three expected ones. Inserting a column means
    // changing this order and the addColumn calls together.
    const auto row = [](const char* name, const ConnectionMessage& message, const QString& text,
                        DialogButtons expectedButtons, bool withOwner) {
        QTest::newRow(name) << message.text << message.buttons << message.withOwner << text << expectedButtons
                            << withOwner;
    };
    const DialogButtons ok = buttons({OK});
    const DialogButtons yesNo = buttons({Yes, No});
    row("missing file, the whole name between two line breaks",
        MsgDatabaseFileMissing(QStringLiteral("C:\\Bases\\Famille 2.fdb")),
        QStringLiteral("Le fichier demandé :\r\nC:\\Bases\\Famille 2.fdb\r\nn'existe pas."), ok, true);
    row("use a read-only database?", AskUseReadOnlyDatabase(),
        QStringLiteral(
            "La base sélectionnée est en lecture seule !\r\n\r\nDésirez-vous quand même l'utiliser ?"),
        yesNo, true);
    row("clear the read-only attribute?", AskClearReadOnly(),
        QStringLiteral("Etes-vous certain d'enlever l'attribut \"lecture seule\" de cette base de données?"),
        yesNo, true);
    row("read-only refused", MsgReadOnlyRefused(),
        QStringLiteral("Impossible d'utiliser le logiciel avec une base en lecture seule."), ok, true);
    row("structure rejected, the check's text after the Firebird line",
        MsgStructureRejected(QStringLiteral("Dynamic SQL Error\n-Table unknown\n-T_VERSION_BASE")),
        QStringLiteral("Base trop ancienne ou corrompue.\r\n\r\nMessage reçu de Firebird : \r\n"
                       "Dynamic SQL Error\n-Table unknown\n-T_VERSION_BASE"),
        ok, true);
    // The server's text stands alone, without the Firebird line put before the structure check's
    // text, and this is the only row here that expects no owner.
    row("server error alone, without owner",
        MsgServerError(QStringLiteral("I/O error during \"open\"\n-No such file")),
        QStringLiteral("I/O error during \"open\"\n-No such file"), ok, false);
    row("retry failed", MsgRetryFailed(QStringLiteral("C:\\x.fdb"), QStringLiteral("e"), PathStyle::Windows),
        cannotConnect + firebird + QStringLiteral("e"), ok, true);
}

void TestConnectionMessages::shownMessages() {
    QFETCH(QString, text);
    // From here on this local hides the buttons() helper that the data function calls.
    QFETCH(DialogButtons, buttons);
    QFETCH(bool, withOwner);
    QFETCH(QString, expectedText);
    QFETCH(DialogButtons, expectedButtons);
    QFETCH(bool, expectedWithOwner);
    QCOMPARE(text, expectedText);
    QCOMPARE(buttons, expectedButtons);
    QCOMPARE(withOwner, expectedWithOwner);
}

void TestConnectionMessages::connectFailed_data() {
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("hint");

    const QString longAlias = QString(150, QLatin1Char('a'));
    const QString accented = QString(60, QChar(0xE9)); // 120 bytes in UTF-8
    // The first colon splits host from path: the second one, after the drive letter, stays in the
    // path, giving serveur and C:\Bases\x.fdb.
    QTest::newRow("host and Windows path")
        << QStringLiteral("serveur:C:\\Bases\\x.fdb") << PathStyle::Windows
        << networkHint(QStringLiteral("serveur"), QStringLiteral("C:\\Bases\\x.fdb")) +
               QStringLiteral("\r\n\r\n");
    QTest::newRow("host with a port keeps it")
        << QStringLiteral("serveur/3050:/data/x.fdb") << PathStyle::Posix
        << networkHint(QStringLiteral("serveur/3050"), QStringLiteral("/data/x.fdb")) +
               QStringLiteral("\r\n\r\n");
    // The limit counts the alias alone, not the host: of the 150 letters after the colon the first
    // 100 remain.
    QTest::newRow("host and a long alias cut to 100 bytes")
        << QStringLiteral("srv:") + longAlias << PathStyle::Posix
        << networkHint(QStringLiteral("srv"), longAlias.left(100)) + QStringLiteral("\r\n\r\n");
    QTest::newRow("alias: four line breaks in all") << QStringLiteral("Lignorama") << PathStyle::Windows
                                                    << aliasHint(QStringLiteral("Lignorama")) + "\r\n\r\n";
    QTest::newRow("alias longer than 100 bytes")
        << longAlias << PathStyle::Posix << aliasHint(longAlias.left(100)) + "\r\n\r\n";
    // Each é takes two bytes in UTF-8, so the 100-byte limit keeps 100 / 2 = 50 of the 60
    // characters.
    QTest::newRow("accented alias cut on a whole character")
        << accented << PathStyle::Posix << aliasHint(accented.left(50)) + "\r\n\r\n";
    // With Windows paths the colon after a drive letter is no host separator, so C does not become
    // a server name.
    QTest::newRow("Windows local path")
        << QStringLiteral("C:\\Bases\\Famille.fdb") << PathStyle::Windows << fileHint;
    QTest::newRow("Posix local path")
        << QStringLiteral("/home/u/Famille.fdb") << PathStyle::Posix << fileHint;
    QTest::newRow("Posix local path holding a colon")
        << QStringLiteral("/home/u/a:b.fdb") << PathStyle::Posix << fileHint;
    // Nothing stands before the colon, so there is no host to name and the file hint applies.
    QTest::newRow("leading colon") << QStringLiteral(":Famille.fdb") << PathStyle::Windows << fileHint;
}

void TestConnectionMessages::connectFailed() {
    QFETCH(QString, databaseName);
    QFETCH(PathStyle, style);
    QFETCH(QString, hint);
    const QString error = QStringLiteral("Unable to complete network request to host \"serveur\".\n-Failed");
    // The hint is compared alone first, then inside the whole message, so a failure shows whether
    // the hint or its surroundings changed. The error keeps its bare \n while the rest uses \r\n.
    QCOMPARE(ConnectHint(databaseName, style), hint);
    QCOMPARE(MsgConnectFailed(databaseName, error, style), cannotConnect + hint + firebird + error);
}

// A retry gives a hint only for an alias; paths and host names expect an empty one, so the message
// goes from the failure line straight to the Firebird line. The 101-letter alias is one over the
// limit and loses just its last letter.
void TestConnectionMessages::retryFailed_data() {
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("hint");

    const QString longAlias = QString(101, QLatin1Char('b'));
    QTest::newRow("alias: two line breaks only")
        << QStringLiteral("Lignorama") << PathStyle::Windows << aliasHint(QStringLiteral("Lignorama"));
    QTest::newRow("alias cut to 100 bytes")
        << longAlias << PathStyle::Posix << aliasHint(longAlias.left(100));
    QTest::newRow("local path: no hint")
        << QStringLiteral("C:\\Bases\\x.fdb") << PathStyle::Windows << QString();
    QTest::newRow("Posix local path: no hint")
        << QStringLiteral("/data/x.fdb") << PathStyle::Posix << QString();
    QTest::newRow("host: no hint") << QStringLiteral("serveur:x.fdb") << PathStyle::Posix << QString();
}

void TestConnectionMessages::retryFailed() {
    QFETCH(QString, databaseName);
    QFETCH(PathStyle, style);
    QFETCH(QString, hint);
    const QString error = QStringLiteral("Your user name and password are not defined.");
    const ConnectionMessage message = MsgRetryFailed(databaseName, error, style);
    QCOMPARE(message.text, cannotConnect + hint + firebird + error);
    QVERIFY(message.withOwner);
}

void TestConnectionMessages::noRights() {
    QCOMPARE(MsgNoRights(QStringLiteral("no permission for read/select access to TABLE T_VERSION_BASE")),
             QStringLiteral("Vous êtes bien identifié sur ce serveur mais vous ne possédez\r\n"
                            "pas les droits d'utilisation de cette base de données ou\r\n"
                            "la base n'a pas la structure attendue.\r\n\r\n"
                            "Message reçu de Firebird : \r\n"
                            "no permission for read/select access to TABLE T_VERSION_BASE"));
}

// The recorder is told to answer No, which must come back through ShowConnectionMessage. Both
// calls pass the same owner, yet only the first message may keep it: MsgServerError has withOwner
// false, so its recorded owner is null. Even the question is expected with the error kind.
void TestConnectionMessages::shownInBoldWithTheRightOwner() {
    MessageRecorder recorder;
    QWidget owner;
    recorder.answer(DialogResult::No);
    QCOMPARE(ShowConnectionMessage(AskClearReadOnly(), &owner), DialogResult::No);
    ShowConnectionMessage(MsgServerError(QStringLiteral("boom")), &owner);
    QCOMPARE(recorder.count(), 2);
    QCOMPARE(recorder.messages().at(0).kind, MessageKind::Error);
    QCOMPARE(recorder.messages().at(0).style, BoldText);
    QCOMPARE(recorder.messages().at(0).owner.data(), &owner);
    QCOMPARE(recorder.messages().at(1).owner.data(), nullptr);
    QCOMPARE(recorder.messages().at(1).text, QStringLiteral("boom"));
}

// QTEST_MAIN creates the QApplication that the QWidget in the last case needs, and the moc include
// below is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConnectionMessages)
#include "test_connectionmessages.moc"
