#include "app/versionsupport.h"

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
};

QTEST_GUILESS_MAIN(TestVersionSupport)
#include "test_versionsupport.moc"
