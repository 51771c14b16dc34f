/*
 * Checks an installed tree from inside it: the expected paths are built from the folder of the
 * running test program, so they hold under whatever prefix the tree was put. The picture folder
 * and the restore helper are asked of the program's own functions and compared with those paths,
 * while the menu icons are looked up directly on disk. The restore check goes further and makes,
 * backs up and restores a real database.
 */
#include "dialogs/loadnamedimage.h"
#include "driver/iberror.h"
#include "localdb/childrestore.h"
#include "tests/support/fbfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// Run by check-install from the bin/ folder of an installed tree, beside the installed program:
// it finds the pictures and the restore helper where the installation put them, not in a folder
// of the build.
class TestInstalledTree : public QObject {
    Q_OBJECT

    static QString installRoot() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/.."); }

private slots:
    void picturesComeFromTheInstalledTree() {
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/Images"));
        QCOMPARE(PicturesFolder(), installRoot() + "/share/gardebase/Images");
        QPixmap picture;
        LoadNamedImage(picture, QStringLiteral("database"));
        QCOMPARE(picture.size(), QSize(64, 64));
        QVERIFY(ProgramIcon().availableSizes().contains(QSize(256, 256)));
    }

    // The restore helper is found among the program's own helpers, out of bin/, and restores
    // from there.
    void restoreHelperFromTheInstalledTree() {
        const QString helper = childrestore::helperProgram();
        QCOMPARE(helper, installRoot() + "/libexec/gardebase/gardebase-restore");
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/gardebase-restore"));

        QTemporaryDir work;
        const QString database = work.filePath(QStringLiteral("famille.fdb"));
        const QString backup = work.filePath(QStringLiteral("famille.fbk"));
        // The fixtures return an error text, so an empty string means success and a failed
        // comparison prints the cause.
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        const QString restored = work.filePath(QStringLiteral("restauree.fdb"));
        const std::atomic_bool stop = false;
        QStringList lines;
        try {
            // restoreWork() only prepares the work; the second pair of parentheses runs it, with a
            // callback that collects each line of output.
            childrestore::restoreWork(backup, restored,
                                      stop)([&lines](const QString& line) { lines << line; });
        } catch (const EIBError& error) {
            QFAIL(qPrintable(error.Message()));
        }
        QVERIFY(!lines.isEmpty());
        // Comparing with the source instead of a fixed number keeps the check valid if the
        // sample's rows change.
        QCOMPARE(fixtures::queryFirstValue(restored, QStringLiteral("select count(*) from T_VERSION_BASE;")),
                 fixtures::queryFirstValue(database, QStringLiteral("select count(*) from T_VERSION_BASE;")));
    }

    void menuIconAtEachSize_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side)
                << QStringLiteral("%1x%1/apps/gardebase.png").arg(side) << QSize(side, side);
        QTest::newRow("scalable") << "scalable/apps/gardebase.svg" << QSize();
    }
    void menuIconAtEachSize() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QString path = installRoot() + "/share/icons/hicolor/" + file;
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        // The scalable row carries an invalid QSize, so only its file is checked; the 48 row
        // expects 48x48/apps/gardebase.png to measure 48 by 48.
        if (size.isValid())
            QCOMPARE(QImageReader(path).size(), size);
    }
};

// QPixmap needs a GUI application, which this macro creates.
QTEST_MAIN(TestInstalledTree)
#include "test_installedtree.moc"
