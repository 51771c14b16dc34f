// The panel below the log: what its bar shows from an operation's lines and bytes.
#include "localdb/restoretarget.h"
#include "localdb/stoprequest.h"
#include "servicewindows/serviceprogresswindow.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "window/operationpanel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using operationpanel::ByteSteps;

Q_DECLARE_METATYPE(DialogResult)

namespace {

// The lines of a gbak backup of two tables, and a line gbak may print in another form.
const QStringList TableLines = {QStringLiteral("gbak:writing table INDIVIDU"),
                                QStringLiteral("gbak:writing table UNION_"),
                                QStringLiteral("gbak:writing data for table INDIVIDU")};
const QStringList ForeignLines = {QStringLiteral("gbak:écriture de la table INDIVIDU"),
                                  QStringLiteral("gbak:    10000 enregistrements écrits")};

// Counts the times a widget appears.
class ShowCounter : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

class TestOperationPanel : public QObject {
    Q_OBJECT

private slots:
    // The tables when they are known, else the bytes against their expected size, else a busy
    // bar; a success fills the bar whichever measure it followed.
    void measure_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("tables") << TableLines << qint64(0) << qint64(0) << 2 << 1;
        QTest::newRow("tables before bytes") << TableLines << qint64(300) << qint64(1000) << 2 << 1;
        QTest::newRow("bytes, lines not understood")
            << ForeignLines << qint64(250) << qint64(1000) << ByteSteps << ByteSteps / 4;
        QTest::newRow("bytes beyond the estimate")
            << ForeignLines << qint64(1500) << qint64(1000) << ByteSteps << ByteSteps - 1;
        QTest::newRow("bytes of an unknown whole") << ForeignLines << qint64(250) << qint64(0) << 0 << 0;
        QTest::newRow("nothing known") << ForeignLines << qint64(0) << qint64(0) << 0 << 0;
    }
    void measure() {
        QFETCH(QStringList, lines);
        QFETCH(qint64, bytes);
        QFETCH(qint64, expected);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QWidget window;
        OperationPanel panel(&window);
        panel.begin();
        for (const QString& line : lines)
            panel.takeLine(line);
        if (bytes > 0)
            panel.takeBytes(bytes, expected);
        QCOMPARE(panel.progressBar()->maximum(), maximum);
        QCOMPARE(panel.progressBar()->value(), value);

        panel.finish(true);
        QVERIFY(panel.progressBar()->maximum() > 0);
        QCOMPARE(panel.progressBar()->value(), panel.progressBar()->maximum());
    }

    // A backup written beside its name under a temporary one is followed by its size.
    void followsTheBackupBeingWritten() {
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("famille.fbk"));
        QWidget window;
        OperationPanel panel(&window);
        panel.begin();
        panel.followWrittenBackup(backup, 4000);
        testfiles::writeFile(restoretarget::temporaryNameBeside(backup), QByteArray(1000, 'x'));
        QTRY_COMPARE(panel.progressBar()->value(), ByteSteps / 4);
        QCOMPARE(panel.progressBar()->maximum(), ByteSteps);
        panel.finish(true);
        QCOMPARE(panel.progressBar()->value(), ByteSteps);
    }

    // A backup names its tables only as it reaches them: their count so far says little. The
    // tables counted in the database beforehand come first, else the bytes written.
    void backupTablesCountedInAdvance_data() {
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("counted") << 5 << 5 << 1;
        QTest::newRow("not counted") << 0 << ByteSteps << ByteSteps / 4;
    }
    void backupTablesCountedInAdvance() {
        QFETCH(int, counted);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("famille.fbk"));
        QWidget window;
        OperationPanel panel(&window);
        panel.begin();
        panel.expectTables(counted);
        panel.followWrittenBackup(backup, 4000);
        testfiles::writeFile(restoretarget::temporaryNameBeside(backup), QByteArray(1000, 'x'));
        for (const QString& line : TableLines)
            panel.takeLine(line);
        QTRY_COMPARE(panel.progressBar()->maximum(), maximum);
        QTRY_COMPARE(panel.progressBar()->value(), value);
        panel.finish(true);
    }

    // The verification restores the new backup as a test: a phase of its own, with its own
    // measure (the tables restored) and its own words, in the panel and in the services' window.
    void verificationIsAPhaseOfItsOwn() {
        QWidget window;
        OperationPanel panel(&window);
        ServiceProgressWindow service(QStringLiteral("Saving Database"), &window);
        panel.begin();
        panel.follow(&service);
        panel.expectTables(2);
        service.setStatus(QStringLiteral("gbak:writing data for table INDIVIDU"));
        service.setStatus(QStringLiteral("gbak:writing data for table UNION_"));
        const QProgressBar* bar = panel.progressBar();
        QCOMPARE(bar->text(), QStringLiteral("2 / 2 tables"));

        panel.beginVerification(2);
        QCOMPARE(service.status(), QString::fromUtf8(operationpanel::VerificationStatus));
        QCOMPARE(bar->text(), QStringLiteral("Vérification : 0 / 2 tables restaurées"));
        panel.takeLine(QStringLiteral("gbak:restoring table INDIVIDU"));
        panel.takeLine(QStringLiteral("gbak:restoring data for table INDIVIDU"));
        QCOMPARE(bar->text(), QStringLiteral("Vérification : 1 / 2 tables restaurées"));
        panel.finish(true);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // While the stop question is open the request is pending: the operation's final steps wait
    // for the answer, which alone decides.
    void stopQuestionIsPending_data() {
        QTest::addColumn<DialogResult>("answer");
        QTest::newRow("Oui") << DialogResult::Yes;
        QTest::newRow("Non") << DialogResult::No;
    }
    void stopQuestionIsPending() {
        QFETCH(DialogResult, answer);
        MessageRecorder messages;
        QWidget window;
        OperationPanel panel(&window);
        panel.begin();
        StopRequest* stop = panel.stopRequest();
        bool pendingWhileAsked = false;
        int answered = 0;
        QObject::connect(stop, &StopRequest::answered, [&] { ++answered; });
        messages.whileShown = [&](const MessageRecorder::Message&) { pendingWhileAsked = stop->pending(); };
        messages.answer(answer);
        panel.askStop();
        QCOMPARE(messages.count(), 1);
        QVERIFY(pendingWhileAsked);
        QVERIFY(!stop->pending());
        QCOMPARE(answered, 1);
        QCOMPARE(stop->raised(), answer == DialogResult::Yes);
        panel.finish(false);
    }

    // Once the backup is in place a stop would change nothing: none is offered or asked for,
    // and a request raised anyway changes nothing.
    void noStopOnceSettled() {
        MessageRecorder messages;
        QWidget window;
        OperationPanel panel(&window);
        ServiceProgressWindow service(QStringLiteral("Saving Database"), &window);
        panel.begin();
        QVERIFY(panel.stopButton()->isEnabled());
        panel.stopRequest()->settle();
        QVERIFY(!panel.stopButton()->isEnabled());
        panel.askStop();
        panel.stopRequest()->raise();
        QCOMPARE(messages.count(), 0);
        QVERIFY(!panel.stopped());
        panel.finish(true);
    }

    // What a new backup is expected to weigh: the previous one, else the database file.
    void expectedBackupSize() {
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("famille.fbk"));
        const QString database = folder.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(expectedBackupBytes(backup, database), qint64(0));
        testfiles::writeFile(database, QByteArray(3000, 'd'));
        QCOMPARE(expectedBackupBytes(backup, database), qint64(3000));
        testfiles::writeFile(backup, QByteArray(1200, 'b'));
        QCOMPARE(expectedBackupBytes(backup, database), qint64(1200));
        QCOMPARE(expectedBackupBytes(folder.filePath(QStringLiteral("autre.fbk")),
                                     QStringLiteral("serveur:/data/famille.fdb")),
                 qint64(0));
    }

    // A screen reader hears the clock's value with its name, as it changes.
    void elapsedTimeIsReadWithItsValue() {
        QWidget window;
        OperationPanel panel(&window);
        const auto spoken = [&panel] {
            QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(panel.elapsedLabel());
            return clock ? clock->text(QAccessible::Name) : QString();
        };
        QCOMPARE(spoken(), QStringLiteral("Durée écoulée : 00:00"));
        panel.begin();
        QTRY_COMPARE_WITH_TIMEOUT(panel.elapsedLabel()->text(), QStringLiteral("00:01"), 3000);
        QCOMPARE(spoken(), QStringLiteral("Durée écoulée : 00:01"));
        panel.finish(true);
        QCOMPARE(spoken(), QStringLiteral("Durée écoulée : ") + panel.elapsedLabel()->text());
    }

    // A success is shown and read out as an alert: a screen reader reads an alert when it
    // appears, so it appears anew for each operation; a new operation takes it away.
    void successIsAnnounced() {
        QWidget window;
        OperationPanel panel(&window);
        window.show();
        QLabel* outcome = panel.outcomeLabel();
        ShowCounter appeared;
        outcome->installEventFilter(&appeared);
        for (const QString& file : {QStringLiteral("/tmp/a.fbk"), QStringLiteral("/tmp/b.fbk")}) {
            panel.begin();
            QVERIFY(!outcome->isVisible());
            panel.finish(true);
            const int before = appeared.shown;
            const QString line = QStringLiteral("\u2714 Fichier : %1 ; taille : 1,0 Mo").arg(file);
            panel.announceSuccess(line);
            QVERIFY(outcome->isVisible());
            QCOMPARE(appeared.shown, before + 1);
            QCOMPARE(outcome->text(), line);
            QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(outcome);
            QVERIFY(alert);
            QCOMPARE(alert->role(), QAccessible::AlertMessage);
            QCOMPARE(alert->text(QAccessible::Name),
                     QStringLiteral("Opération réussie : Fichier : %1 ; taille : 1,0 Mo").arg(file));
            QVERIFY(!alert->state().invisible);
        }
        // Twice in a row (no new operation between): it appears again all the same.
        const int before = appeared.shown;
        panel.announceSuccess(QStringLiteral("\u2714 Fichier : /tmp/c.fbk"));
        QCOMPARE(appeared.shown, before + 1);
    }
};

QTEST_MAIN(TestOperationPanel)
#include "test_operationpanel.moc"
