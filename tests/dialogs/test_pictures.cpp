/*
 * Checks how pictures are found and loaded: that the build placed them at both densities, which
 * file is taken when several share a base name, and which folder a program uses. The table-driven
 * slots come in pairs, a _data slot adding rows that the slot of the same name reads with QFETCH.
 * The build's own pictures are read through PicturesFolder(), while the loading and folder cases
 * write their files in temporary folders.
 */
#include "dialogs/loadnamedimage.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed QVERIFY here returns from this helper only: the calling slot goes on, already marked as
// failed.
void writePicture(const QString& path, const QSize& size, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkYellow);
    QVERIFY(image.save(path, format));
}

// The content is no picture whatever the extension says, so a loader can only reject the file by
// trying to read it.
void writeGarbage(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pas une image");
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    // Every picture the windows ask for is beside the program, at 1x and 2x.
    void theBuildPlacesThePictures_data() {
        QTest::addColumn<QString>("name");
        // This is the size at 1x; the 2x drawing must have twice as many pixels each way.
        QTest::addColumn<QSize>("size");

        QTest::newRow("mwarning") << "mwarning" << QSize(32, 32);
        QTest::newRow("merror") << "merror" << QSize(32, 32);
        QTest::newRow("minfo") << "minfo" << QSize(32, 32);
        QTest::newRow("mconfirm") << "mconfirm" << QSize(32, 32);
        QTest::newRow("tfwok") << "tfwok" << QSize(24, 24);
        QTest::newRow("tfwcancel") << "tfwcancel" << QSize(24, 24);
        QTest::newRow("tfwrefresh") << "tfwrefresh" << QSize(24, 24);
        QTest::newRow("database") << "database" << QSize(64, 64);
        QTest::newRow("infos") << "infos" << QSize(16, 16);
        QTest::newRow("browse") << "browse" << QSize(16, 16);
        QTest::newRow("history") << "history" << QSize(16, 16);
        QTest::newRow("restore") << "restore" << QSize(20, 20);
        QTest::newRow("save") << "save" << QSize(20, 20);
        QTest::newRow("quit") << "quit" << QSize(20, 20);
        QTest::newRow("admin") << "admin" << QSize(20, 20);
        QTest::newRow("decor") << "decor" << QSize(123, 600);
        QTest::newRow("gardebase") << "gardebase" << QSize(256, 256);
    }
    void theBuildPlacesThePictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QPixmap normal;
        LoadImageFromFolder(normal, PicturesFolder(), name, 1.0);
        QCOMPARE(normal.size(), size);
        QCOMPARE(normal.devicePixelRatio(), 1.0);
        QPixmap sharp;
        LoadImageFromFolder(sharp, PicturesFolder(), name, 2.0);
        // For tfwok the 2x drawing must hold 48 x 48 pixels. Its ratio of 2.0 brings it back to 24
        // x 24 on screen, so layouts do not change with the density.
        QCOMPARE(sharp.size(), size * 2);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(size));
    }

    void programIconHasEverySize() {
        const QList<QSize> sizes = ProgramIcon().availableSizes();
        // The failure message gives the side that is absent, as the loop alone would not tell
        // which one failed.
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }

    void loading_data() {
        QTest::addColumn<QStringList>("files"); // "name.ext" good, "!name.ext" unreadable
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("expected"); // empty: no picture
        QTest::addColumn<qreal>("expectedRatio");

        QTest::newRow("png") << QStringList{"p.png"} << 1.0 << QSize(10, 10) << 1.0;
        QTest::newRow("xpm") << QStringList{"p.xpm"} << 1.0 << QSize(10, 10) << 1.0;
        QTest::newRow("bmp") << QStringList{"p.bmp"} << 1.0 << QSize(10, 10) << 1.0;
        // An unreadable file must not end the search: the next format with the same base name has
        // to be tried.
        QTest::newRow("unreadable png, xpm taken")
            << QStringList{"!p.png", "p.xpm"} << 1.0 << QSize(10, 10) << 1.0;
        // QSize() is empty, which sends loading() to its null check; the last column is then not
        // compared.
        QTest::newRow("only unreadable files") << QStringList{"!p.png", "!p.bmp"} << 1.0 << QSize() << 1.0;
        // The folder holds a good picture, but its base name is not the "p" asked for.
        QTest::newRow("no file") << QStringList{"autre.png"} << 1.0 << QSize() << 1.0;
        QTest::newRow("2x on a dense screen")
            << QStringList{"p.png", "p@2x.png"} << 2.0 << QSize(20, 20) << 2.0;
        QTest::newRow("2x ignored on a normal screen")
            << QStringList{"p.png", "p@2x.png"} << 1.0 << QSize(10, 10) << 1.0;
        // The 1x drawing keeps its ratio of 1.0 here. Marked 2.0, its 10 x 10 pixels would shrink
        // to 5 x 5 on screen.
        QTest::newRow("no 2x, 1x on a dense screen") << QStringList{"p.png"} << 2.0 << QSize(10, 10) << 1.0;
        QTest::newRow("unreadable 2x, 1x taken")
            << QStringList{"p.png", "!p@2x.png"} << 2.0 << QSize(10, 10) << 1.0;
        // With no file to write, loading() does not create the folder either, so the path given to
        // the loaders does not exist.
        QTest::newRow("folder missing") << QStringList{} << 1.0 << QSize() << 1.0;
    }
    void loading() {
        QFETCH(QStringList, files);
        QFETCH(qreal, ratio);
        QFETCH(QSize, expected);
        QFETCH(qreal, expectedRatio);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Images"));
        if (!files.isEmpty())
            QVERIFY(QDir().mkpath(folder));
        for (QString file : files) {
            const bool garbage = file.startsWith(QLatin1Char('!'));
            // Drops the "!" mark so that the file gets its real name; a count of 0 leaves a good
            // name as it is.
            file.remove(0, garbage ? 1 : 0);
            const QString path = QDir(folder).filePath(file);
            const QString format = file.section(QLatin1Char('.'), -1);
            const QSize size = file.contains(QLatin1String("@2x")) ? QSize(20, 20) : QSize(10, 10);
            if (garbage)
                writeGarbage(path);
            else
                writePicture(path, size, qPrintable(format));
        }
        QPixmap picture(5, 5); // a previous picture is always emptied first
        LoadImageFromFolder(picture, folder, QStringLiteral("p"), ratio);
        if (expected.isEmpty()) {
            QVERIFY(picture.isNull());
        } else {
            QCOMPARE(picture.size(), expected);
            QCOMPARE(picture.devicePixelRatio(), expectedRatio);
        }

        // The icon starts with a drawing, so the rows without a picture also prove that the loader
        // empties it. No ratio is passed: it has to be null exactly when no readable file exists.
        QIcon icon = QIcon(QPixmap(5, 5));
        LoadIconFromFolder(icon, folder, QStringLiteral("p"));
        QCOMPARE(icon.isNull(), expected.isEmpty());
    }

    // A program in <root>/bin: its own "Images" folder first, then the installed one in
    // <root>/share/gardebase/Images.
    void picturesFolderOfAProgram_data() {
        QTest::addColumn<QStringList>("folders"); // made under <root>
        QTest::addColumn<QString>("expected");    // under <root>

        QTest::newRow("installed tree")
            << QStringList{"bin", "share/gardebase/Images"} << "share/gardebase/Images";
        QTest::newRow("beside the program comes first")
            << QStringList{"bin/Images", "share/gardebase/Images"} << "bin/Images";
        QTest::newRow("neither: beside the program, to stay empty") << QStringList{"bin"} << "bin/Images";
        // The "!" entry comes after "bin" because writing a file does not create its parent
        // folder.
        QTest::newRow("a file named Images is no folder")
            << QStringList{"bin", "share/gardebase/Images", "!bin/Images"} << "share/gardebase/Images";
    }
    void picturesFolderOfAProgram() {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir root;
        for (const QString& folder : folders) {
            if (folder.startsWith(QLatin1Char('!')))
                writeGarbage(root.filePath(folder.mid(1)));
            else
                QVERIFY(QDir().mkpath(root.filePath(folder)));
        }
        // The paths are compared as text, so the row with neither folder also has to give the
        // place beside the program, though nothing exists there.
        QCOMPARE(PicturesFolderOf(root.filePath(QStringLiteral("bin"))), root.filePath(expected));
    }

    void iconKeepsBothDrawings() {
        QTemporaryDir folder;
        writePicture(folder.filePath(QStringLiteral("p.png")), QSize(24, 24), "png");
        writePicture(folder.filePath(QStringLiteral("p@2x.png")), QSize(48, 48), "png");
        QIcon icon;
        LoadIconFromFolder(icon, folder.path(), QStringLiteral("p"));
        QCOMPARE(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(24, 24));
        // At ratio 2.0 an icon of 24 x 24 needs 48 x 48 pixels. QIcon does not enlarge pixmaps, so
        // this size proves that the 2x drawing was added to the icon.
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
    }
};

// QPixmap and QIcon need a GUI application, which this macro creates before the slots run.
QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
