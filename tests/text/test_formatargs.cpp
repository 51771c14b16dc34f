/*
 * Checks how FormatArgs puts a list of values, in order, in the @ARG places of a template. Each
 * row gives a template, its values and the expected text to a single comparison.
 */
#include "text/formatargs.h"

#include <QTest>

class TestFormatArgs : public QObject {
    Q_OBJECT

private slots:
    void fill_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("two values") << "A@ARGB@ARGC" << QStringList{"x", "y"} << "AxByC";
        QTest::newRow("extra value unused") << "A@ARGB@ARGC" << QStringList{"x", "y", "z"} << "AxByC";
        QTest::newRow("no placeholder") << "Texte fixe." << QStringList{"x"} << "Texte fixe.";
        QTest::newRow("empty template") << "" << QStringList{"x"} << "";
        // An inserted value is not scanned again; if it were, its @ARG would take the second value
        // and give <y>.
        QTest::newRow("value not expanded") << "<@ARG>" << QStringList{"@ARG", "y"} << "<@ARG>";
        QTest::newRow("other case is text") << "@arg @Arg @ ARG" << QStringList{"x"} << "@arg @Arg @ ARG";
        // The first @ starts no placeholder and stays as text; the match begins at the second one.
        QTest::newRow("double at") << "@@ARG" << QStringList{"x"} << "@x";
        QTest::newRow("trailing letters") << "@ARGARG" << QStringList{"x"} << "xARG";
        QTest::newRow("start and end") << "@ARG milieu @ARG" << QStringList{"a", "b"} << "a milieu b";
        QTest::newRow("empty value") << "avant@ARGaprès" << QStringList{""} << "avantaprès";
        QTest::newRow("line breaks") << "base\r\n@ARG\r\nfin" << QStringList{"C:\\x.fdb"}
                                     << "base\r\nC:\\x.fdb\r\nfin";
        // Places left over once the values are used up become empty, so the space before the
        // second one ends the result.
        QTest::newRow("values run out") << "@ARG et @ARG" << QStringList{"x"} << "x et ";
        QTest::newRow("no values") << "a@ARGb" << QStringList{} << "ab";
    }
    void fill() {
        QFETCH(QString, templateText);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(FormatArgs(templateText, values), expected);
    }
};

QTEST_APPLESS_MAIN(TestFormatArgs)
#include "test_formatargs.moc"
