/*
 * Checks the PO catalogue reader by turning each parsed entry into one line of text and comparing
 * the lines, with the count of skipped entries, to what is expected. Hand-written rows cover the
 * syntax first, then damage, where a bad entry must cost only itself and its neighbours must still
 * be read. The embedded French LCL catalogue is then truncated and corrupted to try the reader on
 * a large real text. No application object is created, and the last test depends on that.
 */
#include "app/i18n/embeddedtexts.h"
#include "app/i18n/lclcatalogue.h"
#include "app/i18n/poreader.h"
#include "app/i18n/translateunit.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// One line per entry: context / msgid [/ plural] => msgstr forms [flags] @references
QString render(const PoEntry& entry) {
    // "-" stands for no context, while an empty context prints nothing: "- / a => A" against " / a
    // => A".
    QString line = entry.hasContext ? entry.context : QStringLiteral("-");
    line += QStringLiteral(" / ") + entry.msgid;
    if (entry.isPlural)
        line += QStringLiteral(" / ") + entry.msgidPlural;
    // Forms keep their places, so an empty first form still shows: "=>  | Bs".
    line += QStringLiteral(" => ") + entry.msgstr.join(QStringLiteral(" | "));
    if (entry.fuzzy)
        line += QStringLiteral(" [fuzzy]");
    if (entry.badFormat)
        line += QStringLiteral(" [badformat]");
    if (!entry.references.isEmpty())
        line += QStringLiteral(" @") + entry.references.join(QLatin1Char(','));
    return line;
}

// The header is not part of these lines; a catalogue with nothing else gives an empty list.
QStringList render(const PoCatalogue& catalogue) {
    QStringList lines;
    for (const PoEntry& entry : catalogue.entries)
        lines.append(render(entry));
    return lines;
}

// Ends with a blank line, so that damage at the start of a row's own text cannot reach back into
// the header.
const QByteArray header = "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Language: fr\\n\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

QByteArray registeredLclCatalogue() {
    RegisterLclFrenchCatalogue();
    QByteArray text;
    FindEmbeddedText(QStringLiteral("lclstrconsts.fr"), QStringLiteral("PO"), text);
    return text;
}

} // namespace

class TestPoReader : public QObject {
    Q_OBJECT

private slots:
    void readsEntries_data() {
        QTest::addColumn<QByteArray>("po");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("skipped");

        QTest::newRow("header only") << header << QStringList() << 0;
        QTest::newRow("context") << header +
                                        "msgctxt \"QPlatformTheme\"\nmsgid \"Cancel\"\nmsgstr \"Annuler\"\n"
                                 << QStringList{"QPlatformTheme / Cancel => Annuler"} << 0;
        // A msgid after a msgstr is enough to begin a new entry.
        QTest::newRow("no context, no blank line between entries")
            << header + "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / a => A", "- / b => B"} << 0;
        QTest::newRow("empty context is a context") << header + "msgctxt \"\"\nmsgid \"a\"\nmsgstr \"A\"\n"
                                                    << QStringList{" / a => A"} << 0;
        // The msgid opens with an empty string but is not a header, since the lines after it add
        // text. Blanks and tabs before a continuation's quote are accepted.
        QTest::newRow("continuation lines")
            << header + "msgctxt \"QFile\"\n\"Dialog\"\nmsgid \"\"\n\"%1 already exists.\\n\"\n\"Replace?\"\n"
                        "msgstr \"\"\n  \"%1 existe déjà.\\n\"\n\t\"Remplacer ?\"\n"
            << QStringList{"QFileDialog / %1 already exists.\nReplace? => %1 existe déjà.\nRemplacer ?"} << 0;
        // Octal \101 is "A" and \x42 is "B". \303\251 are the two UTF-8 bytes of "é", so escapes
        // have to become bytes before the text is decoded.
        QTest::newRow("escapes") << header +
                                        "msgid \"t\\tq\\\"b\\\\o\\101x\\x42\\r\"\nmsgstr \"\\303\\251\\a\"\n"
                                 << QStringList{QStringLiteral("- / t\tq\"b\\oAxB\r => é\a")} << 0;
        // Flags count in any order and without blanks after the commas; render prints them in a
        // fixed order.
        QTest::newRow("flags") << header + "#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"A\"\n\n"
                                           "#, badformat\nmsgid \"b\"\nmsgstr "
                                           "\"B\"\n\n#,c-format,fuzzy,badformat\nmsgid \"c\"\nmsgstr \"C\"\n"
                               << QStringList{"- / a => A [fuzzy]", "- / b => B [badformat]",
                                              "- / c => C [fuzzy] [badformat]"}
                               << 0;
        // An untranslated entry is kept with an empty text and is not counted as skipped.
        QTest::newRow("empty translation") << header + "msgid \"Help\"\nmsgstr \"\"\n"
                                           << QStringList{"- / Help => "} << 0;
        QTest::newRow("plural")
            << header + "msgid \"%n file\"\nmsgid_plural \"%n files\"\nmsgstr[0] \"%n fichier\"\n"
                        "msgstr[1] \"%n fichiers\"\n"
            << QStringList{"- / %n file / %n files => %n fichier | %n fichiers"} << 0;
        // The index decides the place: msgstr[1] alone gives two forms, the first one empty.
        QTest::newRow("plural form left out")
            << header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"Bs\"\n"
            << QStringList{"- / a / as =>  | Bs"} << 0;
        // References add up over several "#:" lines and are split at any run of blanks. The old
        // msgid after "#|" must not replace the real one.
        QTest::newRow("references and other comments")
            << header + "# translator\n#. extracted\n#: lclstrconsts.rsmbyes\n#: lclstrconsts.rsmbno  "
                        "forms.pp:12\n"
                        "#| msgid \"old\"\nmsgid \"Yes\"\nmsgstr \"Oui\"\n"
            << QStringList{"- / Yes => Oui @lclstrconsts.rsmbyes,lclstrconsts.rsmbno,forms.pp:12"} << 0;
        QTest::newRow("obsolete entries ignored")
            << header + "#~ msgid \"gone\"\n#~ msgstr \"parti\"\n\nmsgid \"a\"\nmsgstr \"A\"\n"
            << QStringList{"- / a => A"} << 0;
        // The mark sits directly before the first keyword, which would not be recognised if the
        // mark were left in place.
        QTest::newRow("CRLF and byte-order mark")
            << QByteArray("\xEF\xBB\xBFmsgid \"\"\r\nmsgstr \"Language: fr\\n\"\r\n\r\nmsgid \"a\"\r\nmsgstr "
                          "\"A\"\r\n")
            << QStringList{"- / a => A"} << 0;

        // Unreadable entries are left out; the others still count.
        QTest::newRow("unterminated string")
            << header + "msgid \"a\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        QTest::newRow("unknown escape")
            << header + "msgid \"a\\q\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        QTest::newRow("text after the closing quote")
            << header + "msgid \"a\" x\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        // The stray line spoils the entry directly below it, as no blank line parts them; together
        // they count as one skipped entry.
        QTest::newRow("garbage lines")
            << header + "hello world\nmsgid \"a\"\nmsgstr \"A\"\n\nmsgctxt \"c\"\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"c / b => B"} << 1;
        // There is no blank line between the two entries, so "b" shows that both the damage and
        // the context end where the next msgid begins.
        QTest::newRow("broken context does not leak its text")
            << header + "msgctxt QFileDialog\nmsgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        // The two lines in the wrong order count as one skipped entry, not two.
        QTest::newRow("msgstr before msgid")
            << header + "msgstr \"A\"\nmsgid \"a\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        // Neither "a" nor "b" is kept, since the msgstr cannot be assigned to one of them with
        // certainty.
        QTest::newRow("two msgids")
            << header + "msgid \"a\"\nmsgid \"b\"\nmsgstr \"B\"\n\nmsgid \"c\"\nmsgstr \"C\"\n"
            << QStringList{"- / c => C"} << 1;
        // Does without the shared header so that the stray string is the very first line of the
        // text.
        QTest::newRow("continuation with nothing to continue")
            << QByteArray("\"stray\"\nmsgid \"\"\nmsgstr \"h\"\n\nmsgid \"a\"\nmsgstr \"A\"\n")
            << QStringList{"- / a => A"} << 1;
        QTest::newRow("plural index not a number")
            << header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[x] \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        QTest::newRow("plural entry with a plain msgstr")
            << header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"
            << QStringList{"- / b => B"} << 1;
        // The text ends before any msgstr; the unfinished entry is counted, not silently dropped.
        QTest::newRow("entry cut short at the end")
            << header + "msgid \"a\"\nmsgstr \"A\"\n\nmsgctxt \"c\"\nmsgid \"b\"" << QStringList{"- / a => A"}
            << 1;
        // Only the first entry with an empty msgid serves as the header; another one counts as
        // skipped.
        QTest::newRow("second header")
            << header + "msgid \"\"\nmsgstr \"again\"\n\nmsgid \"a\"\nmsgstr \"A\"\n"
            << QStringList{"- / a => A"} << 1;
        // The length of 27 is given because the bytes start with a NUL, at which a plain
        // conversion from the literal would stop and yield an empty array.
        QTest::newRow("binary garbage")
            << header + QByteArray("\0\x01\xff\xfe\n\"\\\n#,\n#:\nmsgid\nmsgstr[", 27) +
                   "\n\nmsgid \"a\"\nmsgstr \"A\"\n"
            << QStringList{"- / a => A"} << 2;
    }

    void readsEntries() {
        QFETCH(QByteArray, po);
        QFETCH(QStringList, entries);
        QFETCH(int, skipped);
        const PoCatalogue catalogue = ReadPoCatalogue(po);
        QCOMPARE(render(catalogue), entries);
        // Skipped entries leave no line behind, so their number needs a check of its own.
        QCOMPARE(catalogue.skippedEntries, skipped);
    }

    void readsTheHeaderEntry() {
        const PoCatalogue catalogue = ReadPoCatalogue(header + "msgid \"a\"\nmsgstr \"A\"\n");
        QVERIFY(catalogue.hasHeader);
        // The header is the translation of the empty msgid, its continuation lines joined and each
        // \n turned into a line break.
        QCOMPARE(catalogue.header, QStringLiteral("Language: fr\nContent-Type: text/plain; charset=UTF-8\n"));
        QVERIFY(!ReadPoCatalogue("msgid \"a\"\nmsgstr \"A\"\n").hasHeader);
    }

    // Whatever is left of a damaged catalogue is read without a crash and
    // gives no more than the whole one.
    void damagedCatalogueNeverFails_data() {
        QTest::addColumn<QByteArray>("po");
        const QByteArray whole = registeredLclCatalogue();
        // An empty catalogue would give no cut rows and leave the loop below no byte to overwrite.
        QVERIFY(!whole.isEmpty());
        // Cuts at 0, 331, 662 and so on: the first row is an empty text, and the others may end
        // inside a keyword, a string or a multi-byte letter.
        for (qsizetype cut = 0; cut < whole.size(); cut += 331)
            QTest::addRow("cut at %lld", qlonglong(cut)) << whole.left(cut);
        // A fixed seed gives the same damage on each run, so a failing row can be repeated by its
        // name.
        QRandomGenerator random(20240517);
        for (int round = 0; round < 40; ++round) {
            QByteArray damaged = whole;
            // Overwrites in place, so the length stays the same. A position may be drawn twice or
            // receive its old value: 30 is the upper limit of changed bytes.
            for (int flip = 0; flip < 30; ++flip)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            QTest::addRow("damaged %d", round) << damaged;
        }
    }

    void damagedCatalogueNeverFails() {
        QFETCH(QByteArray, po);
        // Only the numbers are compared: a changed byte inside a string can still leave a readable
        // entry with another text.
        const qsizetype wholeCount = ReadPoCatalogue(registeredLclCatalogue()).entries.size();
        QVERIFY(ReadPoCatalogue(po).entries.size() <= wholeCount);
    }

    // The catalogue is applied only once the application object exists.
    void noTranslationBeforeTheApplication() {
        // Registered first, so that the refusal below is not due to a catalogue that was never
        // registered.
        RegisterLclFrenchCatalogue();
        QVERIFY(!TranslateUnitFromEmbeddedPO(QStringLiteral("lclstrconsts"), QStringLiteral("fr")));
    }
};

// This main creates no application object; with one that does, the last test would lose its
// condition.
QTEST_APPLESS_MAIN(TestPoReader)
#include "test_poreader.moc"
