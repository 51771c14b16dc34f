#include "dialogs/loadnamedimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QTest>

// Run by check-install from the bin/ folder of an installed tree, beside the installed program:
// it finds the pictures where the installation put them, not in a folder of the build.
class TestInstalledPictures : public QObject {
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
        if (size.isValid())
            QCOMPARE(QImageReader(path).size(), size);
    }
};

QTEST_MAIN(TestInstalledPictures)
#include "test_installedpictures.moc"
