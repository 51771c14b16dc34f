// The log of the main window as the user keeps it and reads it: the line that closes each
// operation (what was made, or why not), its marks, and the two buttons that save and copy it.
// Real engine, loopback server and gbak.
#include "ops/failurereason.h"
#include "ops/operationjournal.h"
#include "ops/runcommand.h"
#include "settings/admincredentials.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "window/filenameedit.h"
#include "window/logactions.h"
#include "window/logmarks.h"
#include "window/operationpanel.h"
#include "window/tfmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

#define REQUIRE_SERVER()                                                                                     \
    if (fixtures::testServer().isEmpty())                                                                    \
    QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test")

// Answers the save dialog with file, and the toolkit's question about replacing it with Yes.
class SaveDialogAnswer : public QObject {
public:
    explicit SaveDialogAnswer(const QString& file) : m_file(file) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !m_answered) {
                // The dialog reads its folder in the background and may put its proposed name
                // back once it has: the answer is given only once the dialog holds it.
                // The name is typed in its field: selecting it would make the dialog read
                // another folder and start over.
                const QStringList selected = dialog->selectedFiles();
                if (selected.size() != 1 || QFileInfo(selected.first()) != QFileInfo(m_file)) {
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(m_file);
                    return;
                }
                m_answered = true;
                ++dialogs;
                QTimer::singleShot(0, dialog, &QDialog::accept);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QPointer<QMessageBox> target(box);
                QTimer::singleShot(0, box, [target] {
                    if (target && target->button(QMessageBox::Yes))
                        target->button(QMessageBox::Yes)->click();
                });
            }
        });
        m_timer.start(10);
    }
    int dialogs = 0;

private:
    QString m_file;
    QTimer m_timer;
    bool m_answered = false;
};

QStringList fieldsOf(const QString& outcome, const QString& mark) {
    if (!outcome.startsWith(mark))
        return {};
    QStringList fields;
    for (const QString& part : outcome.mid(mark.size()).split(QStringLiteral(" ; ")))
        fields << part.section(QStringLiteral(" : "), 1);
    return fields;
}

// Files this process writes cannot grow beyond a few bytes while this lives: a write past the
// limit fails as on a full disk (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

const QRegularExpression MinutesSeconds(QStringLiteral("^\\d\\d:\\d\\d$"));

} // namespace

class TestLogActions : public QObject {
    Q_OBJECT

public:
    explicit TestLogActions(IsolatedHome&) {}

private slots:
    // Sizes in the outcome line and the journal: never "0,0 Mo" for a small backup.
    void sizesAsTheUserReadsThem_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << QStringLiteral("0 Ko");
        QTest::newRow("a few bytes") << qint64(10) << QStringLiteral("1 Ko");
        QTest::newRow("a small family") << qint64(36 * 1024 + 1) << QStringLiteral("37 Ko");
        QTest::newRow("just under 100 Ko") << qint64(100 * 1024 - 1) << QStringLiteral("100 Ko");
        QTest::newRow("100 Ko") << qint64(100 * 1024) << QStringLiteral("0,1 Mo");
        QTest::newRow("megabytes") << qint64(12.3 * 1024 * 1024) << QStringLiteral("12,3 Mo");
        QTest::newRow("gigabytes") << qint64(1.2 * 1024 * 1024 * 1024) << QStringLiteral("1,20 Go");
    }
    void sizesAsTheUserReadsThem() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(operationjournal::sizeText(bytes), text);
    }

    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void buttonsAreReachableAndSayTheirShortcuts() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        QCOMPARE(window.btnEnregistrerJournal->text(), QStringLiteral("&Enregistrer le journal..."));
        QCOMPARE(window.btnCopierJournal->text(), QStringLiteral("Co&pier"));
        QVERIFY(window.btnEnregistrerJournal->toolTip().contains(QStringLiteral("(Ctrl+S)")));
        QVERIFY(window.btnCopierJournal->toolTip().contains(QStringLiteral("(Ctrl+Maj+C)")));
        QCOMPARE(window.findChild<QShortcut*>(QStringLiteral("btnEnregistrerJournalRaccourci"))->key(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(window.findChild<QShortcut*>(QStringLiteral("btnCopierJournalRaccourci"))->key(),
                 QKeySequence(QStringLiteral("Ctrl+Shift+C")));
        QCOMPARE(window.btnEnregistrerJournal->accessibleName(), QStringLiteral("Enregistrer le journal"));
        QCOMPARE(window.btnCopierJournal->accessibleName(), QStringLiteral("Copier le journal"));
        // Just above the log (the dated copies' row between), at its right end, whole and clear of
        // the controls of their rows, at the widest and the narrowest the window can be; their
        // place in the keyboard order is walked by the window's tests.
        const auto placeOf = [&window](const QWidget* control) {
            return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
        };
        for (const int width : {window.maximumWidth(), window.minimumWidth()}) {
            window.resize(width, window.height());
            QTRY_COMPARE(window.width(), width);
            const QRect log = placeOf(window.MemoInfos);
            for (const QPushButton* button : {window.btnEnregistrerJournal, window.btnCopierJournal}) {
                const QRect place = placeOf(button);
                QVERIFY(place.bottom() < log.top() && log.top() - place.bottom() < 50);
                QVERIFY(place.left() >= log.left() && place.right() <= log.right());
                QVERIFY(button->width() >= button->sizeHint().width());
                for (const QWidget* neighbour :
                     std::initializer_list<const QWidget*>{window.cbFichierLocal, window.cbVerifierSauvegarde,
                                                           window.LabelGarderFin, window.cbGarderCalendrier})
                    QVERIFY2(!place.intersects(placeOf(neighbour)), qPrintable(neighbour->objectName()));
            }
            for (const QWidget* control :
                 std::initializer_list<const QWidget*>{window.LabelGarderFin, window.cbGarderCalendrier})
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
        }
        // Refused while an operation runs: the lock disables them with everything else.
        {
            const OperationLock lock(window);
            QVERIFY(!window.btnEnregistrerJournal->isEnabled());
            QVERIFY(!window.btnCopierJournal->isEnabled());
        }
        QVERIFY(window.btnEnregistrerJournal->isEnabled());
        QVERIFY(window.btnCopierJournal->isEnabled());
        window.hide();
    }

    // The file holds the log exactly, in UTF-8, also the lines the window no longer shows,
    // and replaces a file of the same name.
    void saveWritesTheWholeLog_data() {
        QTest::addColumn<int>("toolLines");
        QTest::newRow("a few lines with accents") << 0;
        QTest::newRow("more lines than the window keeps") << TFMain::LogMaximumLines + 5000;
    }
    void saveWritesTheWholeLog() {
        QFETCH(int, toolLines);
        MessageRecorder messages;
        TFMain window;
        window.show();
        window.MemoInfos->clear();
        window.AppendLog(QStringLiteral("Sauvegarde terminée : élève, garçon, Noël, œuvre, 🌳"));
        window.AppendLogLines({QStringLiteral("deux\r"), QString(), QStringLiteral("quatre")});
        QStringList expected{QStringLiteral("Sauvegarde terminée : élève, garçon, Noël, œuvre, 🌳"),
                             QStringLiteral("deux"), QString(), QStringLiteral("quatre")};
        if (toolLines > 0) {
            const QString helper = QStandardPaths::findExecutable(QStringLiteral("gb_ops_childhelper"),
                                                                  {QCoreApplication::applicationDirPath()});
            QVERIFY(RunCommand(helper, {QStringLiteral("flood"), QString::number(toolLines)},
                               QStringLiteral("\"gbak\""), QString(), window.logSink()));
            QCOMPARE(window.MemoInfos->document()->blockCount(), TFMain::LogMaximumLines);
            expected << QStringLiteral("Exécution commande: \"gbak\"");
            for (int i = 0; i < toolLines; ++i)
                expected << QStringLiteral("gbak: ligne %1").arg(i);
        } else {
            QCOMPARE(window.MemoInfos->toPlainText(), expected.join(QLatin1Char('\n')));
        }
        const QString file = m_folder->filePath(QStringLiteral("journal é.txt"));
        writeFile(file, "un ancien fichier, plus long que rien du tout");

        SaveDialogAnswer answer(file);
        window.btnEnregistrerJournal->click();
        QCOMPARE(answer.dialogs, 1);
        QCOMPARE(messages.count(), 0);
        const QByteArray saved = readFile(file);
        QCOMPARE(saved, (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Nothing else in the folder: the save wrote through a temporary file of its own.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("journal é.txt")});
        window.hide();
    }

    // A file that cannot be written gives a French message and no file.
    void saveThatFailsSaysSo() {
        MessageRecorder messages;
        TFMain window;
        window.AppendLog(QStringLiteral("une ligne"));
        const QString file = m_folder->filePath(QStringLiteral("absent/journal.txt"));
        QVERIFY(!LogActions::saveAs(window, file));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, MessageKind::Error);
        QVERIFY2(
            messages.last().text.startsWith(QStringLiteral("Le journal n'a pas pu être enregistré dans ")),
            qPrintable(messages.last().text));
    }

    // A write that fails half-way (here the process may not write files longer than a few
    // bytes, as on a full disk) leaves the previous file whole and no partial file beside it.
    void saveThatFailsHalfWayKeepsThePreviousFile() {
        MessageRecorder messages;
        TFMain window;
        window.MemoInfos->clear();
        for (int i = 0; i < 100; ++i)
            window.AppendLog(
                QStringLiteral("ligne %1 du journal, assez longue pour dépasser la limite").arg(i));
        const QString file = m_folder->filePath(QStringLiteral("journal.txt"));
        const QByteArray previous(600, 'p');
        writeFile(file, previous);
        {
            const FileSizeLimit limit(1024);
            QCOMPARE(LogActions::saveTo(window, file).isEmpty(), false);
        }
        QCOMPARE(readFile(file), previous);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("journal.txt")});
    }

    // A full disk is said as such, not in the system's words ("Erreur inconnue").
    void saveOntoAFullDiskSaysSo() {
        const QString disk = m_folder->filePath(QStringLiteral("petit-disque"));
        QVERIFY(QDir().mkpath(disk));
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
            QSKIP("no small disk can be mounted here (the test needs the right to mount)");
        struct Unmount {
            QString disk;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk}); }
        } unmount{disk};
        QFile filler(disk + QStringLiteral("/plein"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        MessageRecorder messages;
        TFMain window;
        window.MemoInfos->clear();
        for (int i = 0; i < 100; ++i)
            window.AppendLog(
                QStringLiteral("ligne %1 du journal, assez longue pour remplir le disque").arg(i));
        QCOMPARE(LogActions::saveTo(window, disk + QStringLiteral("/journal.txt")),
                 QStringLiteral("le disque est plein : libérez de la place ou choisissez un autre dossier."));
        QVERIFY(!QFileInfo::exists(disk + QStringLiteral("/journal.txt")));
    }

    void copyPutsTheLogOnTheClipboard() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.MemoInfos->clear();
        window.AppendLogLines({QStringLiteral("première ligne"), QStringLiteral("✖ Erreur : déjà là")});
        QGuiApplication::clipboard()->clear();
        window.btnCopierJournal->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("première ligne\n✖ Erreur : déjà là"));

        // The shortcut its tooltip shows does the same.
        window.AppendLog(QStringLiteral("troisième"));
        QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("première ligne\n✖ Erreur : déjà là\ntroisième"));
        window.hide();
    }

    // What was made, with its size, the time it took and, for a backup, its verification.
    void successNamesWhatWasMade_data() {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("onServer");
        QTest::newRow("backup by the services") << false << false;
        QTest::newRow("backup by gbak") << false << true;
        QTest::newRow("restore by the services") << true << false;
        QTest::newRow("restore on a server") << true << true;
    }
    void successNamesWhatWasMade() {
        QFETCH(bool, restore);
        QFETCH(bool, onServer);
        if (onServer)
            REQUIRE_SERVER();
        const QString local = path("famille.fdb");
        const QString server = fixtures::testServer() + QLatin1Char(':') + local;
        QCOMPARE(fixtures::createLignoramaDatabase(onServer && !restore ? server : local, true,
                                                   fixtures::testServerPassword()),
                 QString());
        const QString backup = path("famille.fbk");
        if (restore)
            QCOMPARE(fixtures::gbakBackup(local, backup), QString());
        const QString target = onServer ? fixtures::testServer() + QLatin1Char(':') + path("nouvelle.fdb")
                                        : path("nouvelle.fdb");
        const QString database = restore ? target : (onServer ? server : local);
        const QString checked = onServer && !restore ? server : local;
        WindowSession s(checked, database, backup);

        (restore ? s.window.btnRestore : s.window.btnSauve)->click();
        const QString outcome = outcomeLine(s.window);
        const QStringList fields = fieldsOf(outcome, logmarks::SuccessMark);
        QVERIFY2(fields.size() == (restore ? 3 : 4), qPrintable(s.window.MemoInfos->toPlainText()));
        QVERIFY2(MinutesSeconds.match(fields[2]).hasMatch(), qPrintable(fields[2]));
        if (restore) {
            // The restore's own end, then which name to give Lignorama.
            const QStringList log = logLinesBeforeOutcome(s.window);
            QCOMPARE(log.mid(log.size() - 2),
                     (QStringList{QStringLiteral("Restauration terminée."),
                                  QStringLiteral("Vous pouvez maintenant la choisir dans Lignorama dans "
                                                 "\"Généalogies\" : ") +
                                      target}));
            QVERIFY(outcome.startsWith(logmarks::SuccessMark + QStringLiteral("Base de données : ")));
            QCOMPARE(fields[0], target);
            QCOMPARE(fields[1], onServer ? QStringLiteral("inconnue (sur le serveur)")
                                         : operationjournal::sizeText(QFileInfo(target).size()));
        } else {
            QCOMPARE(logLinesBeforeOutcome(s.window).last(), QStringLiteral("Sauvegarde vérifiée."));
            QVERIFY(outcome.startsWith(logmarks::SuccessMark + QStringLiteral("Fichier : ")));
            QCOMPARE(fields[0], backup);
            QCOMPARE(fields[1], operationjournal::sizeText(QFileInfo(backup).size()));
            QCOMPARE(fields[3], QStringLiteral("oui"));
        }
    }

    // A failure ends the log with its mark, its colour and the reason in French; the journal
    // says the same reason.
    void failureSaysWhyWithItsMark_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<int>("cause");
        QTest::newRow("server that does not answer") << QStringLiteral("localhost/1:/tmp/absente.fdb")
                                                     << false << int(failurereason::Cause::ServerUnreachable);
        QTest::newRow("wrong administrator password")
            << QString() << true << int(failurereason::Cause::WrongPassword);
    }
    void failureSaysWhyWithItsMark() {
        QFETCH(QString, database);
        QFETCH(bool, wrongPassword);
        QFETCH(int, cause);
        if (database.isEmpty()) {
            REQUIRE_SERVER();
            database = fixtures::testServer() + QLatin1Char(':') + path("famille.fdb");
            QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                     QString());
        }
        if (wrongPassword)
            SetAdminCredentials(QStringLiteral("SYSDBA"), QStringLiteral("pas-le-bon"));
        struct ResetPassword {
            ~ResetPassword() { ResetAdminCredentials(); }
        } resetPassword;
        const QString backup = path("famille.fbk");
        WindowSession s(database, database, backup, false);

        s.window.btnSauve->click();
        const QString reason =
            failurereason::frenchText(failurereason::Cause(cause), failurereason::Operation::Backup);
        QCOMPARE(outcomeLine(s.window), logmarks::FailureMark + QStringLiteral("Erreur : ") + reason);
        QVERIFY(logmarks::isErrorLine(outcomeLine(s.window)));
        // Red, besides the mark.
        const QTextBlock last = s.window.MemoInfos->document()->lastBlock();
        const QList<QTextLayout::FormatRange> formats = last.layout()->formats();
        QVERIFY(!formats.isEmpty());
        QCOMPARE(formats.first().format.foreground().color(), QColor(176, 0, 32));
        // The success colour is not the error colour, and a plain line has none.
        QVERIFY(last.previous().layout()->formats().isEmpty() ||
                logmarks::isErrorLine(last.previous().text()));

        const QString journal =
            QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
        QCOMPARE(journal.trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char('\t'), 6),
                 QStringLiteral("échec : ") + reason);
    }

private:
    QString path(const char* relative) const { return m_folder->filePath(QLatin1String(relative)); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

GB_APP_TEST_MAIN(TestLogActions)
#include "test_logactions.moc"
