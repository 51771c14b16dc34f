// The plan that keeps copies over time: dates in, kept and removed out.
#include "ops/keepingplan.h"

#include <QTest>

#include <ctime>

using keepingplan::Copy;

Q_DECLARE_METATYPE(QList<Copy>)
Q_DECLARE_METATYPE(keepingplan::Settings)

namespace {

// Local time, "yyyy-MM-dd HH:mm:ss".
QDateTime at(const char* stamp) {
    return QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Copy copy(const char* name, const char* stamp, bool keptForGood = false, bool damaged = false) {
    return Copy{QString::fromLatin1(name), at(stamp), keptForGood, damaged};
}

} // namespace

class TestKeepingPlan : public QObject {
    Q_OBJECT

private slots:
    // The calendar of the table is Paris's, clock changes included (written out: the machine may
    // have no time zone files).
    void initTestCase() {
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    void plan_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<Copy>>("copies");
        QTest::addColumn<keepingplan::Settings>("settings");
        QTest::addColumn<QStringList>("removed");
        const keepingplan::Settings plan;
        QTest::newRow("every copy of the last days")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("a", "2026-12-17 20:00:00"), copy("b", "2026-12-17 08:00:00"),
                           copy("c", "2026-12-04 21:00:00")}
            << plan << QStringList();
        QTest::newRow("one a week, the newest")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("lundi", "2026-11-23 10:00:00"), copy("mercredi", "2026-11-25 10:00:00"),
                           copy("dimanche", "2026-11-29 10:00:00"), copy("suivante", "2026-11-30 10:00:00")}
            << plan << QStringList{"mercredi", "lundi"};
        QTest::newRow("one a month beyond three months")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("aout-1", "2026-08-01 10:00:00"), copy("aout-31", "2026-08-31 10:00:00"),
                           copy("juillet", "2026-07-15 10:00:00")}
            << plan << QStringList{"aout-1"};
        // Three months before 31 May is 28 February: the 1st of March is still in the weeks, the
        // 28th of February already in the months.
        QTest::newRow("month ends") << at("2026-05-31 12:00:00")
                                    << QList<Copy>{copy("1-mars", "2026-03-01 10:00:00"),
                                                   copy("28-fevrier", "2026-02-28 10:00:00"),
                                                   copy("2-fevrier", "2026-02-02 10:00:00")}
                                    << plan << QStringList{"2-fevrier"};
        QTest::newRow("leap day") << at("2025-06-01 12:00:00")
                                  << QList<Copy>{copy("29-fevrier", "2024-02-29 23:59:59"),
                                                 copy("10-fevrier", "2024-02-10 10:00:00"),
                                                 copy("1-mars", "2024-03-01 00:00:00")}
                                  << plan << QStringList{"10-fevrier"};
        QTest::newRow("one a year beyond two years")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("2023-juin", "2023-06-01 10:00:00"),
                           copy("2023-decembre", "2023-12-01 10:00:00"), copy("2022", "2022-03-01 10:00:00")}
            << plan << QStringList{"2023-juin"};
        keepingplan::Settings noYears;
        noYears.yearlyBeyond = false;
        QTest::newRow("none beyond, when asked")
            << at("2026-12-17 21:00:00") << QList<Copy>{copy("2022", "2022-03-01 10:00:00")} << noYears
            << QStringList{"2022"};
        // The night the clocks go forward (29 March 2026, 02:00 -> 03:00): both copies are of the
        // same day and the same week.
        QTest::newRow("clock change")
            << at("2026-04-25 12:00:00")
            << QList<Copy>{copy("avant", "2026-03-29 01:30:00"), copy("apres", "2026-03-29 03:30:00"),
                           copy("veille", "2026-03-28 23:30:00")}
            << plan << QStringList{"avant", "veille"};
        QTest::newRow("made in the same second")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("Famille_2026-11-02_100000.FBK", "2026-11-02 10:00:00"),
                           copy("Famille_2026-11-02_100000-2.FBK", "2026-11-02 10:00:00")}
            << plan << QStringList{"Famille_2026-11-02_100000.FBK"};
        QTest::newRow("clock set back")
            << at("2026-01-10 12:00:00")
            << QList<Copy>{copy("futur", "2026-12-17 21:00:00"), copy("hier", "2026-01-09 12:00:00")} << plan
            << QStringList();
        QTest::newRow("kept for good and damaged stay, and take no week")
            << at("2026-12-17 21:00:00")
            << QList<Copy>{copy("conservee", "2026-11-25 10:00:00", true),
                           copy("abimee", "2026-11-26 10:00:00", false, true),
                           copy("ordinaire", "2026-11-24 10:00:00"),
                           copy("ancienne", "2020-01-01 10:00:00", true)}
            << plan << QStringList();
    }
    void plan() {
        QFETCH(QDateTime, now);
        QFETCH(QList<Copy>, copies);
        QFETCH(keepingplan::Settings, settings);
        QFETCH(QStringList, removed);
        const keepingplan::Decision decision = keepingplan::apply(copies, now, settings);
        QCOMPARE(decision.removed, removed);
        // Every copy is decided once.
        QCOMPARE(decision.kept.size() + decision.removed.size(), copies.size());
    }
};

QTEST_GUILESS_MAIN(TestKeepingPlan)
#include "test_keepingplan.moc"
