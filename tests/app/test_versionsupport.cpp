/*
 * Checks that version numbers are turned into dotted text and that the program's own version
 * matches the Windows resource script. The resource test runs once per data row: each row supplies
 * a pattern, and the text it captures is brought to dotted form and compared with
 * ReadProgramVersion.
 */
#include "platform/versionsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestVersionSupport : public QObject {
    Q_OBJECT

private slots:
    void format() {
        QCOMPARE(FormatFileVersion(std::nullopt), QStringLiteral("No build information available"));
        QCOMPARE(FormatFileVersion(platform::FileVersion{1, 0, 0, 0}), QStringLiteral("1.0.0.0"));
        QCOMPARE(FormatFileVersion(platform::FileVersion{2, 10, 0, 345}), QStringLiteral("2.10.0.345"));
    }
    void programIsBuiltAsOneZeroZeroZero() { QCOMPARE(ReadProgramVersion(), QStringLiteral("1.0.0.0")); }

    // The Windows resource file that the build made carries the version the caption shows here.
    void windowsResourceHasTheSameVersion_data() {
        QTest::addColumn<QString>("pattern"); // its capture is the version, "," or "." between numbers

        // (?m) makes ^ and $ match at each line, and \s* takes up a carriage return, which stays
        // in the text because the file is opened without QIODevice::Text.
        QTest::newRow("FILEVERSION") << R"((?m)^FILEVERSION ([0-9,]+)\s*$)";
        QTest::newRow("PRODUCTVERSION") << R"((?m)^PRODUCTVERSION ([0-9,]+)\s*$)";
        QTest::newRow("FileVersion") << R"re(VALUE "FileVersion", "([^"]*)")re";
        QTest::newRow("ProductVersion") << R"re(VALUE "ProductVersion", "([^"]*)")re";
    }
    void windowsResourceHasTheSameVersion() {
        QFETCH(QString, pattern);
        QFile resource(QStringLiteral(GARDEBASE_RC_FILE));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch match =
            QRegularExpression(pattern).match(QString::fromUtf8(resource.readAll()));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')), ReadProgramVersion());
    }
};

QTEST_GUILESS_MAIN(TestVersionSupport)
#include "test_versionsupport.moc"
