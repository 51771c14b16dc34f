// The form-state component on a desk of two monitors of different shapes, side by side.
#include "settings/onforminfoini.h"
#include "settings/usersettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Qt's offscreen platform chooses the primary one itself.
QRect primaryMonitor() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Compares pointers against the primary screen, so the order in which Qt lists the screens does
// not matter. With one screen only it returns a null rectangle; initTestCase rules that case out.
QRect secondMonitor() {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            return screen->geometry();
    }
    return QRect();
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Form : public QWidget {
public:
    Form() {
        // The object name must stay equal to the section and key prefix used by the tests:
        // [FTest], FTest.Top and so on.
        setObjectName(QStringLiteral("FTest"));
        // Larger than the 5 x 5 stored by storedBoundsOutOfReach, so the window cannot take that
        // size as it stands.
        setMinimumSize(500, 300);
        auto* component = new TOnFormInfoIni(this);
        component->SaveForm = {sfSavePos, sfSaveSize};
    }
};

} // namespace

class TestPlacementScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString settingsPath() const {
        return m_dir->filePath(QStringLiteral("appdata/Gardebase/user_config.ini"));
    }

    // The local QFile closes on return, so the bytes are on disk before a form is created.
    void writeSettings(const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    // Checks the desk the other tests rest on. When it fails, QTest runs none of them.
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(primaryMonitor().width() != primaryMonitor().height());
        QVERIFY(!secondMonitor().intersects(primaryMonitor()));
    }
    void init() {
        // Drops the settings object of the previous test or data row before its folder is
        // replaced.
        ReleaseUserSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("home")) && QDir().mkpath(m_dir->filePath("appdata")));
        SetSettingsLocationsForTesting(
            SettingsLocations{m_dir->filePath("programmes/Gardebase"), m_dir->filePath("programmes/"),
                              m_dir->filePath("home"), m_dir->filePath("appdata")});
    }
    void cleanup() {
        ReleaseUserSettings();
        SetSettingsLocationsForTesting(std::nullopt);
    }

    // The primary screen is not square: width and height cannot be swapped.
    void screenSizeIsSaved() {
        {
            // The inner block destroys the form before the file is read.
            Form form;
            form.show();
            form.close();
        }
        // Reads the file through an object of its own, so only what reached the disk counts. The
        // default -1 cannot equal a screen size.
        const SettingsFile file(settingsPath());
        QCOMPARE(file.readInteger("FTest", "Screen.Width", -1), primaryMonitor().width());
        QCOMPARE(file.readInteger("FTest", "Screen.Height", -1), primaryMonitor().height());
    }

    void windowComesBackWhereItWasClosed_data() {
        QTest::addColumn<bool>("onSecond");
        QTest::newRow("primary monitor") << false;
        QTest::newRow("second monitor") << true;
    }
    void windowComesBackWhereItWasClosed() {
        QFETCH(bool, onSecond);
        const QRect monitor = onSecond ? secondMonitor() : primaryMonitor();
        // 600 x 400 is above the form's minimum and fits on either monitor at this offset. On the
        // monitor that begins at x 1366 the window stands at 1516,100.
        const QRect bounds(monitor.topLeft() + QPoint(150, 100), QSize(600, 400));
        {
            Form form;
            form.show();
            form.move(bounds.topLeft());
            form.resize(bounds.size());
            form.close();
        }
        // Makes the second form start from the file instead of the settings still in memory.
        ReleaseUserSettings();
        Form form;
        form.show();
        QCOMPARE(QRect(form.pos(), form.size()), bounds);
    }

    // Stored bounds the window cannot take: it ends fully on one monitor.
    void storedBoundsOutOfReach_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("onSecond");
        const QRect second = secondMonitor();
        // QRect::bottom() is the last row inside. For the 1366 x 768 monitor the rows give Top=759
        // and Left=1357: a 5 x 5 window would still fit there, but one enlarged to 500 x 300 runs
        // off, so the position must be corrected for the enlarged size.
        const QString corner =
            QStringLiteral("FTest.Top=%1\r\nFTest.Left=%2\r\nFTest.Width=5\r\nFTest.Height=5\r\n");
        QTest::newRow("size below the minimum near the corner")
            << corner.arg(primaryMonitor().bottom() - 8).arg(primaryMonitor().right() - 8) << false;
        QTest::newRow("size below the minimum, second monitor")
            << corner.arg(second.bottom() - 8).arg(second.right() - 8) << true;
        // Top plus height, 2147483647 + 400, does not fit in an int; a bottom edge computed that
        // way would overflow.
        QTest::newRow("top at the integer limit")
            << QStringLiteral(
                   "FTest.Top=2147483647\r\nFTest.Left=100\r\nFTest.Width=600\r\nFTest.Height=400\r\n")
            << false;
        QTest::newRow("left at the negative limit")
            << QStringLiteral(
                   "FTest.Top=100\r\nFTest.Left=-2147483648\r\nFTest.Width=600\r\nFTest.Height=400\r\n")
            << false;
    }
    void storedBoundsOutOfReach() {
        QFETCH(QString, stored);
        QFETCH(bool, onSecond);
        // The stored screen size equals the present one, so the window bounds are the only unusual
        // values in the file.
        writeSettings(
            QStringLiteral("[FTest]\r\nScreen.Height=%1\r\nScreen.Width=%2\r\nFTest.WindowState=0\r\n")
                .arg(primaryMonitor().height())
                .arg(primaryMonitor().width())
                .toUtf8() +
            stored.toUtf8());
        Form form;
        form.show();
        const QRect bounds(form.pos(), form.size());
        const QRect monitor = onSecond ? secondMonitor() : primaryMonitor();
        QVERIFY2(monitor.contains(bounds),
                 qPrintable(rectText(bounds) + QStringLiteral(" in ") + rectText(monitor)));
    }
};

int main(int argc, char* argv[]) {
    // Two offscreen monitors, described to Qt's offscreen platform.
    QTemporaryDir folder;
    // The folder object lives until main returns, so the description exists for the whole run.
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The left screen is 1366 wide and the right one begins at x 1366: they touch without
    // overlapping.
    file.write(
        QStringLiteral("{\"screens\": ["
                       "{\"name\": \"droite\", \"x\": 1366, \"y\": 0, \"width\": 1280, \"height\": 1024},"
                       "{\"name\": \"principal\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768}"
                       "]}")
            .toUtf8());
    // Closing flushes the buffer; Qt reads this file while the application object is being built.
    file.close();
    // Must be set before QApplication is constructed, because the constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication application(argc, argv);
    TestPlacementScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placementscreens.moc"
