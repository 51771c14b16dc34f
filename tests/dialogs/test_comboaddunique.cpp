/*
 * Checks, row by row, a helper that adds a text to a combo box unless an equal entry is already
 * there, and that reports whether it was. The data function gives the list and selection before
 * and after; the test body builds a fresh editable box, makes one call and compares the return
 * value, the entries and the current index. Columns are matched by name, so a name changed in one
 * function must change in the other.
 */
#include "dialogs/comboaddunique.h"

#include <QComboBox>
#include <QTest>

class TestComboAddUnique : public QObject {
    Q_OBJECT

private slots:
    void addUnique_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("wasThere");
        QTest::addColumn<QStringList>("itemsAfter");
        QTest::addColumn<int>("selectedAfter");

        const QStringList bases{"C:\\Bases\\Famille.fdb", "serveur:/data/x.fdb"};
        QTest::newRow("empty list, selected")
            << QStringList{} << -1 << "C:\\a.fdb" << true << false << QStringList{"C:\\a.fdb"} << 0;
        // QComboBox makes the first item added to an empty list current by itself, so the -1
        // expected here shows that the call leaves nothing selected when select is false.
        QTest::newRow("empty list, not selected")
            << QStringList{} << -1 << "C:\\a.fdb" << false << false << QStringList{"C:\\a.fdb"} << -1;
        QTest::newRow("present, selected")
            << bases << 0 << "serveur:/data/x.fdb" << true << true << bases << 1;
        QTest::newRow("present, selection kept")
            << bases << 0 << "serveur:/data/x.fdb" << false << true << bases << 0;
        QTest::newRow("new, appended and selected")
            << bases << 0 << "D:\\b.fdb" << true << false << (bases + QStringList{"D:\\b.fdb"}) << 2;
        QTest::newRow("new, selection kept")
            << bases << 1 << "D:\\b.fdb" << false << false << (bases + QStringList{"D:\\b.fdb"}) << 1;
        // Equality is exact in this row and the three after it: letter case, a trailing blank, the
        // separator or an accent is enough to make a new entry.
        QTest::newRow("letter case makes a new entry")
            << bases << 0 << "c:\\bases\\famille.fdb" << true << false
            << (bases + QStringList{"c:\\bases\\famille.fdb"}) << 2;
        QTest::newRow("trailing blank makes a new entry")
            << bases << 0 << "C:\\Bases\\Famille.fdb " << true << false
            << (bases + QStringList{"C:\\Bases\\Famille.fdb "}) << 2;
        QTest::newRow("other separator makes a new entry")
            << bases << 0 << "C:/Bases/Famille.fdb" << false << false
            << (bases + QStringList{"C:/Bases/Famille.fdb"}) << 0;
        QTest::newRow("other accent makes a new entry")
            << QStringList{"/home/u/Généalogie.fdb"} << 0 << "/home/u/Genealogie.fdb" << true << false
            << QStringList{"/home/u/Généalogie.fdb", "/home/u/Genealogie.fdb"} << 1;
        // The first match wins: "a" sits at 0 and 2, so index 0 becomes current although 1 was.
        QTest::newRow("present twice, first one selected")
            << QStringList{"a", "b", "a"} << 1 << "a" << true << true << QStringList{"a", "b", "a"} << 0;
        QTest::newRow("empty text appended")
            << bases << 0 << "" << true << false << (bases + QStringList{""}) << 2;
        QTest::newRow("empty text already there")
            << QStringList{"a", ""} << 0 << "" << true << true << QStringList{"a", ""} << 1;
    }
    void addUnique() {
        QFETCH(QStringList, items);
        QFETCH(int, selectedBefore);
        QFETCH(QString, text);
        QFETCH(bool, select);
        QFETCH(bool, wasThere);
        QFETCH(QStringList, itemsAfter);
        QFETCH(int, selectedAfter);

        QComboBox combo;
        combo.setEditable(true);
        combo.addItems(items);
        combo.setCurrentIndex(selectedBefore);
        // With no current item, half-typed text stands in the edit field, so the comparison after
        // the call can tell a field left alone from one that was cleared.
        if (selectedBefore < 0)
            combo.setEditText(QStringLiteral("en cours de saisie"));
        const QString textBefore = combo.currentText();
        QCOMPARE(ComboAddUnique(&combo, text, select), wasThere);
        if (!select)
            QCOMPARE(combo.currentText(), textBefore);
        QStringList after;
        for (int i = 0; i < combo.count(); ++i)
            after << combo.itemText(i);
        QCOMPARE(after, itemsAfter);
        QCOMPARE(combo.currentIndex(), selectedAfter);
    }
};

QTEST_MAIN(TestComboAddUnique)
#include "test_comboaddunique.moc"
