// The list of a backup file's backups, "Sauvegardes de cette base": what it shows of each backup
// and its dated copies, and each of its actions by keyboard, the verification and the restore run
// by the main window with the real engine.
#include "ops/backuprecord.h"
#include "ops/datedcopies.h"
#include "ops/operationjournal.h"
#include "ops/secondplace.h"
#include "ops/secondplacesettings.h"
#include "resources/u_restorestrings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "text/agetext.h"
#include "text/formatargs.h"
#include "window/backuplistwindow.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <memory>

using namespace u_restorestrings;
using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

QDateTime at(const char* stamp) {
    return QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd_HHmmss"));
}

// A record that says the file is as it is now; verified (good or not) at `verified` when valid.
void writeRecord(const QString& path, const QDateTime& made, bool keep = false,
                 const QDateTime& verified = QDateTime(), bool good = true) {
    backuprecord::Record record;
    record.made = made;
    record.size = QFileInfo(path).size();
    record.sha256 = backuprecord::sha256Of(path);
    record.keep = keep;
    if (verified.isValid()) {
        backuprecord::Verification verification;
        verification.when = verified;
        verification.good = good;
        if (!good)
            verification.reason = QStringLiteral("la restauration à l'essai a échoué");
        record.verification = verification;
    }
    QCOMPARE(backuprecord::write(path, record), QString());
}

QStringList column(const TBackupListWindow& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.lvSauvegardes->topLevelItemCount(); ++row)
        texts << list.lvSauvegardes->topLevelItem(row)->text(column);
    return texts;
}

bool everyVerdictRead(const TBackupListWindow& list) {
    return !column(list, TBackupListWindow::StateColumn).contains(QStringLiteral("lecture…"));
}

// The list of the window's backup file, opened by keyboard from the button beside the field;
// `act` runs once it shows and active (it may close it); the window then does what was chosen.
// A list that `act` leaves open is closed, so that a failing test ends.
void withListFromWindow(TFMain& window, const std::function<void(TBackupListWindow&)>& act) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* list = qobject_cast<TBackupListWindow*>(top);
            if (!list || !list->isVisible())
                continue;
            poll.stop();
            if (QTest::qWaitForWindowActive(list))
                act(*list);
            else
                QTest::qFail("the list of backups is not the active window", __FILE__, __LINE__);
            QTimer::singleShot(10000, list, [list] {
                if (list->isVisible())
                    list->reject();
            });
            return;
        }
    });
    poll.start(10);
    window.btnSauvegardes->setFocus();
    QTest::keyClick(window.btnSauvegardes, Qt::Key_Space);
}

void press(TBackupListWindow& list, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, key, modifiers);
}

// Records the folders that "Ouvrir le dossier" hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestBackupList : public QObject {
    Q_OBJECT

public:
    explicit TestBackupList(IsolatedHome&) {}

private slots:
    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    // The backup first, then its copies newest first, each with its state as its bytes and its
    // record tell it: a changed byte or a failed verification reads "endommagée" in words.
    void showsTheBackupAndItsCopies() {
        const QString backup = path("Famille.FBK");
        const QDateTime now = QDateTime::currentDateTime().addSecs(-60);
        writeFile(backup, QByteArray(3000, 'a'));
        writeRecord(backup, now, false, now);

        const QString verified = datedcopies::copyName(backup, at("2026-12-15_203000"));
        writeFile(verified, QByteArray(2 * 1024 * 1024, 'b'));
        writeRecord(verified, at("2026-12-15_203000"), false, at("2026-12-15_203100"));
        const QString flipped = datedcopies::copyName(backup, at("2026-12-10_080000"));
        writeFile(flipped, QByteArray(5000, 'c'));
        writeRecord(flipped, at("2026-12-10_080000"), false, at("2026-12-10_080500"));
        {
            QFile file(flipped);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(1234));
            QCOMPARE(file.write("C", 1), 1);
        }
        const QString unrecorded = datedcopies::copyName(backup, at("2026-11-30_120000"));
        writeFile(unrecorded, QByteArray(100, 'd'));
        const QString failed = datedcopies::copyName(backup, at("2026-11-20_120000"));
        writeFile(failed, QByteArray(100, 'e'));
        writeRecord(failed, at("2026-11-20_120000"), false, at("2026-11-20_121000"), false);
        const QString kept = datedcopies::copyName(backup, at("2025-06-01_090000"));
        writeFile(kept, QByteArray(100, 'f'));
        writeRecord(kept, at("2025-06-01_090000"), true);

        TBackupListWindow list(backup);
        list.show();
        QCOMPARE(list.windowTitle(), QStringLiteral("Sauvegardes de cette base"));
        QVERIFY(list.lbFichier->text().contains(backup));
        QVERIFY(list.lbAucune->isHidden());
        QTRY_VERIFY(everyVerdictRead(list));

        using W = TBackupListWindow;
        QCOMPARE(column(list, W::KindColumn),
                 (QStringList{"actuelle", "copie", "copie", "copie", "copie", "copie conservée"}));
        QCOMPARE(column(list, W::DateColumn),
                 (QStringList{backuprecord::shownDate(now), "15/12/2026 à 20:30", "10/12/2026 à 08:00",
                              "30/11/2026 à 12:00", "20/11/2026 à 12:00", "01/06/2025 à 09:00"}));
        QCOMPARE(
            column(list, W::SizeColumn).mid(0, 2),
            (QStringList{operationjournal::sizeText(3000), operationjournal::sizeText(2 * 1024 * 1024)}));
        QCOMPARE(column(list, W::AgeColumn).at(0), ageText(now, QDateTime::currentDateTime()));
        QCOMPARE(column(list, W::StateColumn),
                 (QStringList{QStringLiteral("vérifiée le ") + backuprecord::shownDate(now),
                              "vérifiée le 15/12/2026 à 20:31",
                              "endommagée : modifiée depuis sa vérification", "jamais vérifiée",
                              "endommagée : ne se restaure pas (vérifiée le 20/11/2026 à 12:10)",
                              "jamais vérifiée"}));
        // Why a verification failed is a tooltip away.
        QVERIFY(list.lvSauvegardes->topLevelItem(4)
                    ->toolTip(W::StateColumn)
                    .contains(QStringLiteral("la restauration à l'essai a échoué")));
        // Every text is whole in its column.
        const QFontMetrics metrics(list.lvSauvegardes->font());
        for (int c = 0; c < W::ColumnCount; ++c) {
            for (const QString& text : column(list, c))
                QVERIFY2(metrics.horizontalAdvance(text) < list.lvSauvegardes->columnWidth(c),
                         qPrintable(text));
        }
        // The user starts on the table, on the backup itself.
        QCOMPARE(QApplication::focusWidget(), list.lvSauvegardes);
        QCOMPARE(list.lvSauvegardes->currentItem(), list.lvSauvegardes->topLevelItem(0));
    }

    void saysWhenThereIsNoBackup_data() {
        QTest::addColumn<QString>("name"); // "@" stands for the test's folder
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("folderOpens");
        QTest::newRow("no file yet") << "@/Famille.FBK"
                                     << "Aucune sauvegarde dans ce fichier pour le moment : la prochaine "
                                        "sauvegarde le créera."
                                     << true;
        QTest::newRow("no folder") << "@/absent/Famille.FBK"
                                   << "Aucune sauvegarde dans ce fichier pour le moment : la prochaine "
                                      "sauvegarde le créera."
                                   << false;
        QTest::newRow("on the server") << "serveur:/sauvegardes/Famille.FBK"
                                       << "Ce fichier de sauvegarde est sur le serveur : ses sauvegardes ne "
                                          "peuvent pas être listées depuis ce poste."
                                       << false;
    }
    void saysWhenThereIsNoBackup() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, folderOpens);
        TBackupListWindow list(name.replace(QLatin1Char('@'), folder()));
        list.show();
        QVERIFY(list.lvSauvegardes->isHidden());
        QCOMPARE(list.lbAucune->text(), text);
        QVERIFY(!list.btnVerifier->isEnabled());
        QVERIFY(!list.btnRestaurer->isEnabled());
        QVERIFY(!list.btnConserver->isEnabled());
        QCOMPARE(list.btnOuvrirDossier->isEnabled(), folderOpens);
        QVERIFY(!list.readingVerdicts());
    }

    // An empty backup field lists nothing: the window's usual message.
    void emptyFieldIsRefused() {
        const QString database = path("famille.fdb");
        WindowSession s(QString(), database, QStringLiteral("  "), false);
        bool listShown = false;
        withListFromWindow(s.window, [&](TBackupListWindow& list) {
            listShown = true;
            list.reject();
        });
        QVERIFY(!listShown);
        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text, rb_save_file_not_defined);
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
    }

    // "Conserver" then "Ne plus conserver", by keyboard, on a copy with a record and on one
    // without (it gets one that knows its bytes).
    void keepAndNoLongerKeep_data() {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("with a record") << true;
        QTest::newRow("without a record") << false;
    }
    void keepAndNoLongerKeep() {
        QFETCH(bool, recorded);
        const QString backup = path("Famille.FBK");
        writeFile(backup, QByteArray(100, 'a'));
        const QString copy = datedcopies::copyName(backup, at("2026-12-01_100000"));
        writeFile(copy, QByteArray(100, 'b'));
        if (recorded)
            writeRecord(copy, at("2026-12-01_100000"), false, at("2026-12-01_100100"));
        MessageRecorder messages;

        TBackupListWindow list(backup);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // The backup itself is replaced by the next one: it cannot be kept for good.
        QVERIFY(!list.btnConserver->isEnabled());
        press(list, Qt::Key_Down);
        QCOMPARE(list.lvSauvegardes->currentItem(), list.lvSauvegardes->topLevelItem(1));
        QCOMPARE(list.btnConserver->text(), QStringLiteral("&Conserver"));
        QVERIFY(list.btnConserver->isEnabled());

        press(list, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(list.btnConserver->text(), QStringLiteral("&Ne plus conserver"));
        std::optional<backuprecord::Record> record = backuprecord::read(copy).record;
        QVERIFY(record);
        QVERIFY(record->keep);
        QCOMPARE(record->sha256, backuprecord::sha256Of(copy));
        QCOMPARE(record->verification.has_value(), recorded);
        QCOMPARE(list.lvSauvegardes->topLevelItem(1)->text(TBackupListWindow::KindColumn),
                 QStringLiteral("copie conservée"));

        press(list, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(list.btnConserver->text(), QStringLiteral("&Conserver"));
        QVERIFY(!backuprecord::read(copy).record->keep);
        QCOMPARE(list.lvSauvegardes->topLevelItem(1)->text(TBackupListWindow::KindColumn),
                 QStringLiteral("copie"));
        QCOMPARE(messages.count(), 0);
        QVERIFY(list.isVisible());
    }

    // A copy whose record cannot be written says why and stays as it was.
    void keepThatCannotBeWrittenSaysWhy() {
        const QString backup = path("Famille.FBK");
        writeFile(backup, QByteArray(100, 'a'));
        const QString copy = datedcopies::copyName(backup, at("2026-12-01_100000"));
        writeFile(copy, QByteArray(100, 'b'));
        // A folder where the record goes: nothing can be written there.
        QVERIFY(QDir().mkdir(backuprecord::recordPath(copy)));
        MessageRecorder messages;
        TBackupListWindow list(backup);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        press(list, Qt::Key_Down);
        press(list, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(messages.count(), 1);
        QVERIFY2(messages.last().text.startsWith(
                     QStringLiteral("Cette sauvegarde n'a pas pu être marquée « Conserver » : ")),
                 qPrintable(messages.last().text));
        QCOMPARE(messages.last().kind, MessageKind::Error);
        QCOMPARE(list.btnConserver->text(), QStringLiteral("&Conserver"));
        QCOMPARE(list.lvSauvegardes->topLevelItem(1)->text(TBackupListWindow::KindColumn),
                 QStringLiteral("copie"));
    }

    // "Vérifier" (its key, or Enter on the table) closes the list and the window verifies the
    // chosen copy: a test restore with the real engine, whose verdict the record keeps.
    void verifyAChosenCopy_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    }
    void verifyAChosenCopy() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        const QString copy = datedcopies::copyName(backup, at("2026-12-01_100000"));
        QCOMPARE(fixtures::gbakBackup(database, copy), QString());
        WindowSession s(database, database, backup, false);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        withListFromWindow(s.window, [&](TBackupListWindow& list) {
            press(list, Qt::Key_Down);
            press(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        const std::optional<backuprecord::Record> record = backuprecord::read(copy).record;
        QVERIFY2(record && record->verification, qPrintable(s.window.MemoInfos->toPlainText()));
        QVERIFY(record->verification->good);
        QVERIFY(record->verification->when >= before);
        QVERIFY(record->verification->online);
        QCOMPARE(record->verification->tables.value(QStringLiteral("INDIVIDU")).restored, 3);
        QVERIFY(s.window.MemoInfos->toPlainText().contains(QStringLiteral("Sauvegarde vérifiée.")));
        // The backup itself was not the one verified, and the field still names it.
        QVERIFY(!QFileInfo::exists(backuprecord::recordPath(backup)));
        QCOMPARE(s.window.edNomSauv->fileName(), backup);
        QVERIFY(!s.window.busy());
        QVERIFY(s.window.btnSauvegardes->isEnabled());
    }

    // "Restaurer cette sauvegarde" on a dated copy made before the data changed: the new database
    // holds the data of that date. The backup field keeps its name for the next backup.
    void restoreAChosenCopy() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        const QString copy = datedcopies::copyName(backup, at("2026-12-01_100000"));
        QCOMPARE(fixtures::gbakBackup(source, copy), QString());
        fixtures::runIsql(
            source, QStringLiteral("update INDIVIDU set NOM = 'Martin' where CLE_FICHE = 1;\ncommit;\n"));
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        const QString target = path("restauree.fdb");
        WindowSession s(source, target, backup, false);

        withListFromWindow(s.window, [&](TBackupListWindow& list) {
            QTRY_VERIFY(everyVerdictRead(list));
            press(list, Qt::Key_Down);
            press(list, Qt::Key_R, Qt::AltModifier);
        });
        QVERIFY(s.messages.count() >= 1);
        QCOMPARE(s.messages.messages().first().text,
                 FormatArgs(rb_confirm_you_asked_database_restoring, {target, copy}));
        QCOMPARE(
            fixtures::queryFirstValue(target, QStringLiteral("select NOM from INDIVIDU where CLE_FICHE = 1")),
            QStringLiteral("Dupont"));
        QCOMPARE(
            fixtures::queryFirstValue(source, QStringLiteral("select NOM from INDIVIDU where CLE_FICHE = 1")),
            QStringLiteral("Martin"));
        QCOMPARE(s.window.edNomSauv->fileName(), backup);
        QVERIFY(!s.window.busy());
    }

    // The copies of the second place are listed too; a restore of one brings it back to this
    // computer first.
    void restoreACopyOffThisComputer() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString usb = path("cle");
        QVERIFY(QDir().mkpath(usb));
        const QString copy = usb + QStringLiteral("/famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, copy), QString());
        writeRecord(copy, at("2026-12-01_100000"));
        fixtures::runIsql(
            source, QStringLiteral("update INDIVIDU set NOM = 'Martin' where CLE_FICHE = 1;\ncommit;\n"));
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        secondplace::Place place = secondplace::placeFor(usb);
        QVERIFY(secondplacesettings::remember(place));
        const QString target = path("restauree.fdb");
        WindowSession s(source, target, backup, false);

        withListFromWindow(s.window, [&](TBackupListWindow& list) {
            QCOMPARE(list.lvSauvegardes->topLevelItemCount(), 2);
            QCOMPARE(list.lvSauvegardes->topLevelItem(1)->text(0), QStringLiteral("hors de cet ordinateur"));
            QTRY_VERIFY(everyVerdictRead(list));
            press(list, Qt::Key_Down);
            press(list, Qt::Key_R, Qt::AltModifier);
        });
        QVERIFY(secondplacesettings::remember({}));
        QVERIFY2(s.window.MemoInfos->toPlainText().contains(
                     QStringLiteral("Copie de la sauvegarde sur cet ordinateur avant la restauration...")),
                 qPrintable(s.window.MemoInfos->toPlainText()));
        QCOMPARE(
            fixtures::queryFirstValue(target, QStringLiteral("select NOM from INDIVIDU where CLE_FICHE = 1")),
            QStringLiteral("Dupont"));
        QCOMPARE(filesIn(folder()).filter(QStringLiteral(".ramenee")), QStringList());
    }

    // "Ouvrir le dossier" hands the backups' folder to the desktop; the list stays open. Escape
    // closes it and the window runs nothing.
    void openTheFolderThenEscape() {
        const QString backup = path("Famille.FBK");
        writeFile(backup, QByteArray(100, 'a'));
        WindowSession s(QString(), path("famille.fdb"), backup, false);
        const QString log = s.window.MemoInfos->toPlainText();
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        QPointer<TBackupListWindow> shown;
        bool stillOpen = false;
        withListFromWindow(s.window, [&](TBackupListWindow& list) {
            shown = &list;
            press(list, Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(recorder.opened.size(), 1);
            stillOpen = list.isVisible();
            press(list, Qt::Key_Escape);
        });
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(folder())});
        QVERIFY(stillOpen);
        QVERIFY(!shown); // gone with the end of the click
        QCOMPARE(s.messages.count(), 0);
        QCOMPARE(s.window.MemoInfos->toPlainText(), log);
    }

    // A backup whose bytes take long to read: the list shows at once, and closing it stops the
    // reading rather than waiting for it.
    void closingWhileReadingReturnsAtOnce() {
        const QString backup = path("Famille.FBK");
        {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sparse: no room taken, yet minutes of reading.
            QVERIFY(file.resize(qint64(64) * 1024 * 1024 * 1024));
        }
        backuprecord::Record record;
        record.made = QDateTime::currentDateTime();
        record.size = QFileInfo(backup).size();
        record.sha256 = QString(64, QLatin1Char('0'));
        QCOMPARE(backuprecord::write(backup, record), QString());

        QElapsedTimer clock;
        clock.start();
        auto list = std::make_unique<TBackupListWindow>(backup);
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        QVERIFY(list->readingVerdicts());
        QCOMPARE(list->lvSauvegardes->topLevelItem(0)->text(TBackupListWindow::StateColumn),
                 QStringLiteral("lecture…"));
        press(*list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(!list->readingVerdicts());
        list.reset();
        QCoreApplication::processEvents();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    QString folder() const { return m_folder->path(); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

GB_APP_TEST_MAIN(TestBackupList)

#include "test_backuplist.moc"
