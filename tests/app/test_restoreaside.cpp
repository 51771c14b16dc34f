// A restore onto a database of this computer that exists: the old database is moved aside, the
// backup restored under its name, and the old one given back, byte for byte, when the restore
// does not succeed.
#include "dialogs/buttontable.h"
#include "localdb/asiderestore.h"
#include "localdb/restoretarget.h"
#include "resources/u_restorestrings.h"
#include "servicewindows/serviceprogresswindow.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "text/formatargs.h"
#include "window/filenameedit.h"
#include "window/operationpanel.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <signal.h>
#include <unistd.h>

using namespace u_restorestrings;
using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

// The log without the line that sums up a successful operation.
QStringList logLines(const TFMain& window) {
    return logLinesBeforeOutcome(window);
}

QString valueIn(const QString& database, const QString& sql) {
    return fixtures::queryFirstValue(database, sql, fixtures::testServerPassword());
}

const QString Marker =
    QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'RESTAUREE'");

// The name the old database was kept under, among the folder's files (or the names given);
// empty when none.
QString keptFileIn(const QString& folder, const QStringList& names = {}) {
    static const QRegularExpression kept(
        QStringLiteral("^famille_avant-restauration_(\\d{4}-\\d\\d-\\d\\d_\\d{6})(-\\d+)?\\.fdb$"));
    for (const QString& name : names.isEmpty() ? filesIn(folder) : names) {
        if (kept.match(name).hasMatch())
            return name;
    }
    return QString();
}

// The bytes of the old database at the moment it was moved aside: read as the log names the
// kept file, before the restore begins. (Every attachment rewrites a database's header, the
// checks before the move included: the bytes from before the click would differ.)
struct BytesWhenSetAside {
    explicit BytesWhenSetAside(TFMain& window) {
        QObject::connect(window.MemoInfos, &QPlainTextEdit::textChanged, window.MemoInfos, [this, &window] {
            const QStringList lines = logLines(window);
            const QString prefix = FormatArgs(rb_old_database_set_aside, {QString()});
            if (bytes.isEmpty() && !lines.isEmpty() && lines.first().startsWith(prefix))
                bytes = testfiles::readFile(lines.first().mid(prefix.size()));
        });
    }
    QByteArray bytes;
};

} // namespace

class TestRestoreAside : public QObject {
    Q_OBJECT

public:
    explicit TestRestoreAside(IsolatedHome&) {}

private slots:
    // A backup large enough that its restore is still copying rows when it is stopped.
    void initTestCase() {
        QVERIFY(m_shared.isValid());
        const QString large = m_shared.filePath(QStringLiteral("grande.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(large), QString());
        const QString output = fixtures::runIsql(
            large, QStringLiteral("create table GROSSE (ID integer not null primary key, TXT varchar(200));\n"
                                  "commit;\nset term ^;\nexecute block as declare i integer = 0; begin\n"
                                  "  while (i < 300000) do begin\n"
                                  "    insert into GROSSE values (:i, rpad('', 180, 'a')); i = i + 1;\n"
                                  "  end\nend^\nset term ;^\ncommit;\n"));
        QVERIFY2(!output.contains(QLatin1String("error"), Qt::CaseInsensitive), qPrintable(output));
        m_largeBackup = m_shared.filePath(QStringLiteral("grande.fbk"));
        QCOMPARE(fixtures::gbakBackup(large, m_largeBackup), QString());
    }

    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // The old database, and a backup of another one that holds a table of its own.
        QCOMPARE(fixtures::createLignoramaDatabase(path("famille.fdb")), QString());
        QCOMPARE(fixtures::createLignoramaDatabase(path("autre.fdb")), QString());
        fixtures::runIsql(path("autre.fdb"),
                          QStringLiteral("create table RESTAUREE (ID integer);\ncommit;\n"));
        QCOMPARE(fixtures::gbakBackup(path("autre.fdb"), path("autre.fbk")), QString());
        QVERIFY(QFile::remove(path("autre.fdb")));
    }

    void asideName_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("aside");
        QTest::newRow("extension kept") << "/home/u/Famille.fdb"
                                        << "/home/u/Famille_avant-restauration_2026-12-07_093005.fdb";
        QTest::newRow("last extension only") << "/home/u/a.b.gdb"
                                             << "/home/u/a.b_avant-restauration_2026-12-07_093005.gdb";
        QTest::newRow("no extension") << "/home/u/Famille"
                                      << "/home/u/Famille_avant-restauration_2026-12-07_093005";
        QTest::newRow("dot in a folder name") << "/home/u.v/Famille"
                                              << "/home/u.v/Famille_avant-restauration_2026-12-07_093005";
    }
    void asideName() {
        QFETCH(QString, database);
        QFETCH(QString, aside);
        QCOMPARE(asiderestore::asideNameFor(database, QDateTime(QDate(2026, 12, 7), QTime(9, 30, 5))), aside);
    }

    // One question, which says what will become of the old database; without it nothing happens.
    void oneQuestionOffersTheChoice() {
        WindowSession s(QString(), path("famille.fdb"), path("autre.fbk"), false);
        s.window.MemoInfos->clear();
        const QByteArray before = readFile(path("famille.fdb"));
        QString captionWhileShown;
        s.messages.whileShown = [&](const MessageRecorder::Message& message) {
            captionWhileShown = MessageButtonsInCreationOrder(message.buttons).first().caption;
        };
        s.messages.answer(DialogResult::Cancel);
        s.window.btnRestore->click();
        QCOMPARE(s.messages.count(), 1);
        const QString text = s.messages.last().text;
        const QStringList parts = FormatArgs(rb_confirm_restore_setting_aside,
                                             {path("famille.fdb"), path("autre.fbk"), QStringLiteral("|")})
                                      .split(QLatin1Char('|'));
        QVERIFY2(text.startsWith(parts.first()) && text.endsWith(parts.last()), qPrintable(text));
        const QString kept =
            text.mid(parts.first().size(), text.size() - parts.first().size() - parts.last().size());
        QCOMPARE(QFileInfo(kept).path(), folder());
        QVERIFY2(!keptFileIn(folder(), {QFileInfo(kept).fileName()}).isEmpty(), qPrintable(kept));
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(s.messages.last().buttons, buttons({Yes, Cancel}));
        QCOMPARE(captionWhileShown, QStringLiteral("Mettre l'ancienne de côté et restaurer"));
        // Other messages say "Oui" again.
        QCOMPARE(MessageButtonsInCreationOrder(buttons({Yes, No})).first().caption, QStringLiteral("Oui"));
        QCOMPARE(logLines(s.window), QStringList());
        QCOMPARE(filesIn(folder()), (QStringList{"autre.fbk", "famille.fdb"}));
        QCOMPARE(readFile(path("famille.fdb")), before);
    }

    // The service after a successful check of the database itself, gbak otherwise.
    void oldDatabaseKeptAsideAndBackupRestored_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("service") << true;
        QTest::newRow("gbak") << false;
    }
    void oldDatabaseKeptAsideAndBackupRestored() {
        QFETCH(bool, checked);
        WindowSession s(checked ? path("famille.fdb") : QString(), path("famille.fdb"), path("autre.fbk"),
                        false);
        QCOMPARE(s.window.databaseOk(), checked);
        const BytesWhenSetAside setAside(s.window);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        s.window.btnRestore->click();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        // One question, which told the truth about the name the old database is kept under.
        QCOMPARE(s.messages.count(), 1);
        const QString kept = keptFileIn(folder());
        QCOMPARE(s.messages.last().text, FormatArgs(rb_confirm_restore_setting_aside,
                                                    {path("famille.fdb"), path("autre.fbk"), path(kept)}));
        QVERIFY2(!kept.isEmpty(), qPrintable(filesIn(folder()).join(QLatin1Char(' '))));
        const QDateTime stamp = QDateTime::fromString(kept.mid(27, 17), QStringLiteral("yyyy-MM-dd_HHmmss"));
        QVERIFY2(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after, qPrintable(kept));
        QCOMPARE(filesIn(folder()), (QStringList{"autre.fbk", "famille.fdb", kept}));
        QVERIFY(!setAside.bytes.isEmpty());
        QCOMPARE(readFile(path(kept)), setAside.bytes);
        QCOMPARE(valueIn(path("famille.fdb"), Marker), QStringLiteral("1"));
        const QStringList log = logLines(s.window);
        QCOMPARE(log.first(), FormatArgs(rb_old_database_set_aside, {path(kept)}));
        // The end says what to do next: the same name for Lignorama, and where the old one is.
        QCOMPARE(
            log.mid(log.size() - 3),
            (QStringList{rb_restore_ended, FormatArgs(rb_restore_next_step_same_name, {path("famille.fdb")}),
                         FormatArgs(rb_old_database_set_aside, {path(kept)})}));
        QVERIFY(outcomeLine(s.window).startsWith(QStringLiteral("\u2714 ")));
    }

    // A restore that fails half-way, or that the user cancels when the component asks for the
    // backup file (it went while the question was open): the old database has its name back,
    // byte for byte, and nothing else is left.
    void oldDatabaseBackWhenTheRestoreFails_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("how");
        QTest::newRow("service, truncated backup") << true << "truncated";
        QTest::newRow("gbak, truncated backup") << false << "truncated";
        QTest::newRow("service, not a backup") << true << "garbage";
        QTest::newRow("service, no backup file chosen") << true << "cancelled";
    }
    void oldDatabaseBackWhenTheRestoreFails() {
        QFETCH(bool, checked);
        QFETCH(QString, how);
        const QByteArray complete = readFile(path("autre.fbk"));
        if (how == QLatin1String("truncated"))
            writeFile(path("autre.fbk"), complete.left(complete.size() * 2 / 3));
        else if (how == QLatin1String("garbage"))
            writeFile(path("autre.fbk"), QByteArray(4096, 'x'));
        WindowSession s(checked ? path("famille.fdb") : QString(), path("famille.fdb"), path("autre.fbk"),
                        false);
        const BytesWhenSetAside setAside(s.window);
        const bool cancelled = how == QLatin1String("cancelled");
        if (cancelled)
            s.messages.whileShown = [&](const MessageRecorder::Message&) {
                QFile::remove(path("autre.fbk"));
            };
        s.window.btnRestore->click();

        QCOMPARE(filesIn(folder()),
                 (cancelled ? QStringList{"famille.fdb"} : QStringList{"autre.fbk", "famille.fdb"}));
        QCOMPARE(s.boxes.fileDialogs, cancelled ? 1 : 0);
        QVERIFY(!setAside.bytes.isEmpty());
        QCOMPARE(readFile(path("famille.fdb")), setAside.bytes);
        const QStringList log = logLines(s.window);
        QVERIFY(log.first().startsWith(
            FormatArgs(rb_old_database_set_aside, {path("famille_avant-restauration_")})));
        QVERIFY(!log.contains(rb_restore_ended));
        // The old database's return is said just before the operation's last line; a cancel is
        // neither a success nor an error.
        QCOMPARE(log.at(log.size() - (cancelled ? 2 : 1)),
                 FormatArgs(rb_old_database_put_back, {path("famille.fdb")}));
        if (cancelled)
            QCOMPARE(log.last(), rb_restore_cancelled);
    }

    // Stopped by the user once rows are being copied: the old database has its name back.
    void oldDatabaseBackWhenTheUserStops_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("service") << true;
        QTest::newRow("gbak") << false;
    }
    void oldDatabaseBackWhenTheUserStops() {
        QFETCH(bool, checked);
        WindowSession s(checked ? path("famille.fdb") : QString(), path("famille.fdb"), m_largeBackup, false);
        const BytesWhenSetAside setAside(s.window);
        bool stopAsked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const QProgressBar* bar = s.window.Operation->progressBar();
            if (stopAsked || bar->maximum() == 0 || bar->value() < 1)
                return;
            stopAsked = true;
            // While a service runs, its own progress window is the one the user can reach.
            if (auto* progress = qobject_cast<ServiceProgressWindow*>(QApplication::activeModalWidget()))
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                s.window.Operation->stopButton()->click();
        });
        watch.start(1);
        s.window.btnRestore->click();

        QVERIFY(stopAsked);
        QCOMPARE(filesIn(folder()), (QStringList{"autre.fbk", "famille.fdb"}));
        QVERIFY(!setAside.bytes.isEmpty());
        QCOMPARE(readFile(path("famille.fdb")), setAside.bytes);
        const QStringList log = logLines(s.window);
        QVERIFY(log.contains(QString::fromUtf8(operationpanel::StoppedByUser)));
        QCOMPARE(log.last(), FormatArgs(rb_old_database_put_back, {path("famille.fdb")}));
    }

    // The whole program killed while it restores: the name Lignorama opens never holds a
    // half-restored database, and the next start settles what the restore left, offering the
    // old database its name back.
    void killedRestoreIsSettledAtTheNextStart_data() {
        QTest::addColumn<bool>("checked");  // the service way after a check, else gbak
        QTest::addColumn<bool>("existing"); // onto the old database, moved aside; else a new name
        QTest::newRow("service, old database aside") << true << true;
        QTest::newRow("gbak, old database aside") << false << true;
        QTest::newRow("gbak, new name") << false << false;
    }
    void killedRestoreIsSettledAtTheNextStart() {
        QFETCH(bool, checked);
        QFETCH(bool, existing);
        const QString target = existing ? path("famille.fdb") : path("nouvelle.fdb");
        QProcess host;
        host.setProgram(QStringLiteral(RESTORE_HOST));
        host.setArguments({checked ? path("famille.fdb") : QString(), target, m_largeBackup});
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A group of its own, so that the program and the tools it runs go at once.
        host.setChildProcessModifier([] { ::setsid(); });
        host.start();
        QVERIFY(host.waitForStarted());
        const pid_t group = pid_t(host.processId());
        // The restore is writing its temporary file: everything stops there, then is killed.
        QTRY_VERIFY_WITH_TIMEOUT(restoretarget::bytesWrittenBeside(target) > 0, 60000);
        QCOMPARE(::kill(-group, SIGSTOP), 0);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(::kill(-group, SIGKILL), 0);
        QVERIFY(host.waitForFinished(10000));

        QVERIFY(!QFileInfo::exists(target));
        const QString kept = keptFileIn(folder());
        QCOMPARE(kept.isEmpty(), !existing);
        const QByteArray keptBytes = readFile(path(kept));

        // The next start, on the database the killed restore made.
        IsolatedHome::forgetSettings();
        MessageRecorder messages;
        messages.answer(DialogResult::Yes);
        storeDatabaseField(target);
        TFMain window;
        // The bytes under the name once it is given back, before the check opens the database.
        QByteArray putBackBytes;
        connect(window.MemoInfos, &QPlainTextEdit::textChanged, this, [&] {
            if (putBackBytes.isEmpty() &&
                window.MemoInfos->toPlainText().contains(FormatArgs(rb_old_database_put_back, {target})))
                putBackBytes = readFile(target);
        });
        window.show();
        const QStringList log = window.MemoInfos->toPlainText().split(QLatin1Char('\n'));
        window.hide();
        QVERIFY(log.contains(FormatArgs(rb_interrupted_restore_temporary_removed, {target})));
        if (existing) {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.last().text,
                     FormatArgs(rb_interrupted_restore_put_back_question, {target, path(kept)}));
            QCOMPARE(messages.last().kind, MessageKind::Confirmation);
            QVERIFY(log.contains(FormatArgs(rb_old_database_put_back, {target})));
            QCOMPARE(putBackBytes, keptBytes);
        }
        QCOMPARE(filesIn(folder()), (QStringList{"autre.fbk", "famille.fdb"}));
    }

    // Another program has the database open: the refusal stands, saying so, and nothing moves.
    void databaseInUseIsNotMoved() {
        QProcess other;
        other.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"),
                                                QStringLiteral("SYSDBA"), path("famille.fdb")});
        QVERIFY(other.waitForStarted());
        other.write("select 'ouverte' from rdb$database;\n");
        QVERIFY(other.waitForReadyRead(10000));

        WindowSession s(QString(), path("famille.fdb"), path("autre.fbk"), false);
        s.window.MemoInfos->clear();
        const QByteArray before = readFile(path("famille.fdb"));
        s.window.btnRestore->click();
        const QByteArray after = readFile(path("famille.fdb"));
        const QStringList filesAfter = filesIn(folder());
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));

        // The question, then why nothing is done.
        QCOMPARE(s.messages.count(), 2);
        QVERIFY2(s.messages.last().text.contains(QStringLiteral("est utilisée par un autre logiciel")),
                 qPrintable(s.messages.last().text));
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QCOMPARE(logLines(s.window), QStringList());
        QCOMPARE(filesAfter, (QStringList{"autre.fbk", "famille.fdb"}));
        QCOMPARE(after, before);
    }

    // A database named by a server keeps the plain refusal: no choice, nothing moved.
    void serverDatabaseKeepsThePlainRefusal() {
        const QString onServer = fixtures::testServer() + QLatin1Char(':') + path("famille.fdb");
        if (fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        WindowSession s(QString(), onServer, path("autre.fbk"), false);
        s.window.btnRestore->click();
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_database_to_restore_must_not_exist, {onServer}) + rb_keep_you_data);
        QCOMPARE(s.messages.last().buttons, buttons({Cancel}));
        for (const MessageRecorder::Message& message : s.messages.messages())
            QVERIFY(message.buttons != buttons({Yes, Cancel}));
        QCOMPARE(filesIn(folder()), (QStringList{"autre.fbk", "famille.fdb"}));
        QCOMPARE(valueIn(path("famille.fdb"), Marker), QStringLiteral("0"));
    }

private:
    QString path(const QString& relative) const { return m_folder->filePath(relative); }
    QString path(const char* relative) const { return path(QLatin1String(relative)); }
    QString folder() const { return m_folder->path(); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir m_shared;
    QString m_largeBackup;
};

GB_APP_TEST_MAIN(TestRestoreAside)
#include "test_restoreaside.moc"
