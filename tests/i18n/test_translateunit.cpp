/*
 * Checks how PO catalogues embedded in the program become Qt translations, from the French toolkit
 * texts down to the rules for a single entry. Most tests register a text under a key such as
 * "sampleunit.fr", apply it with TranslateUnitFromEmbeddedPO, then read the result through
 * QCoreApplication::translate or from real widgets. Registered texts and installed translators
 * belong to the whole process and outlive the test that set them. Qt Test runs the slots in the
 * order of their declaration, so the test that expects English has to stay first. The last test
 * reads the French catalogue entry by entry without going through a translator.
 */
#include "app/i18n/embeddedtexts.h"
#include "app/i18n/lclcatalogue.h"
#include "app/i18n/poreader.h"
#include "app/i18n/translateunit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Joined with the language below, this gives the key "lclstrconsts.fr" that catalogueIsSound()
// looks up directly.
const QString lclUnit = QStringLiteral("lclstrconsts");
const QString french = QStringLiteral("fr");

// A small catalogue of a unit of its own, to try each rule without touching
// the toolkit's texts.
const QByteArray sampleCatalogue = R"po(msgid ""
msgstr "Language: fr\n"

msgctxt "Sample"
msgid "Plain"
msgstr "Simple"

#, fuzzy
msgctxt "Sample"
msgid "Fuzzy"
msgstr "Approximatif"

#, badformat
msgctxt "Sample"
msgid "Bad format %1"
msgstr "Mauvais format %2"

msgctxt "Sample"
msgid "Untranslated"
msgstr ""

msgctxt "Sample|column header"
msgid "Type"
msgstr "Genre"

msgctxt "Sample"
msgid "Type"
msgstr "Type de fichier"

msgctxt "Sample"
msgid "%n file(s)"
msgid_plural "%n files"
msgstr[0] "%n fichier"
msgstr[1] "%n fichiers"

#: sampleunit.rsgreeting
msgid "Hello"
msgstr "Bonjour"

#, fuzzy
#: sampleunit.rsfarewell
msgid "Goodbye"
msgstr "Au revoir"

#: otherunit.rsnothing
msgid "Other text"
msgstr "Autre texte"

msgid "rsFarewell"
msgstr "Ne doit pas servir"
)po";

// When no translator answers, Qt returns the source text itself, which is how the tests recognise
// an entry that was not used. With n at 0 or more, Qt also puts the number in place of %n; -1
// means the text has no number.
QString translated(const char* context, const char* source, const char* disambiguation = nullptr,
                   int n = -1) {
    return QCoreApplication::translate(context, source, disambiguation, n);
}

} // namespace

class TestTranslateUnit : public QObject {
    Q_OBJECT

private slots:
    // These run first, before any catalogue is applied.
    void emptyUnitOrLanguageChangesNothing_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty unit") << QString() << french;
        QTest::newRow("empty language") << lclUnit << QString();
        QTest::newRow("both empty") << QString() << QString();
        // The unit is known here but no German text is registered for it, so this row fails at the
        // look-up and not on an empty argument.
        QTest::newRow("catalogue not registered") << lclUnit << QStringLiteral("de");
    }

    void emptyUnitOrLanguageChangesNothing() {
        QFETCH(QString, unit);
        QFETCH(QString, language);
        // The French catalogue is registered even here, so a refusal can only come from the unit
        // or the language asked for.
        RegisterLclFrenchCatalogue();
        QVERIFY(!TranslateUnitFromEmbeddedPO(unit, language));
        QCOMPARE(translated("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // A second check through a widget: the button takes its text when it is created, so it has
        // to be built after the call.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    }

    void toolkitTextsInFrench_data() {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("disambiguation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard button") << QByteArray("QPlatformTheme") << QByteArray("Cancel")
                                         << QByteArray() << QStringLiteral("Annuler");
        QTest::newRow("same word, other context")
            << QByteArray("QPlatformTheme") << QByteArray("Open") << QByteArray() << QStringLiteral("Ouvrir");
        // French puts a space before the colon, and here it is a no-break space. The comparison is
        // exact, so an ordinary space in the catalogue would fail.
        QTest::newRow("file dialog label") << QByteArray("QFileDialog") << QByteArray("File &name:")
                                           << QByteArray() << QStringLiteral("&Nom du fichier\u00a0:");
        QTest::newRow("disambiguated") << QByteArray("QFileSystemModel") << QByteArray("Type")
                                       << QByteArray("All other platforms") << QStringLiteral("Type");
        // The line break is part of the key. The catalogue writes it as an escape, which has to be
        // turned into a real line break for the text to be found.
        QTest::newRow("text on two lines")
            << QByteArray("QFileDialog") << QByteArray("%1 already exists.\nDo you want to replace it?")
            << QByteArray() << QStringLiteral("%1 existe déjà.\nVoulez-vous le remplacer\u00a0?");
        // "Cancel" does have a translation under QPlatformTheme, but a match on the word alone is
        // not enough.
        QTest::newRow("unknown context keeps English")
            << QByteArray("QNoSuchClass") << QByteArray("Cancel") << QByteArray() << QStringLiteral("Cancel");
    }

    void toolkitTextsInFrench() {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, disambiguation);
        QFETCH(QString, expected);
        // Each row registers and applies the catalogue again, so a row can be run alone and
        // repeated calls have to be harmless.
        RegisterLclFrenchCatalogue();
        QVERIFY(TranslateUnitFromEmbeddedPO(lclUnit, french));
        // An empty column stands for "no disambiguation" and is passed as a null pointer, as Qt
        // does for texts that have none.
        QCOMPARE(translated(context, source, disambiguation.isEmpty() ? nullptr : disambiguation.constData()),
                 expected);
    }

    void widgetsShowFrench() {
        RegisterLclFrenchCatalogue();
        QVERIFY(TranslateUnitFromEmbeddedPO(lclUnit, french));
        // The widgets are created after the catalogue is applied because they read their texts at
        // construction; one built earlier would need a language change event to be updated.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                                 QDialogButtonBox::No);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Oui"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Non"));
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        // An action's text may carry its shortcut after a tab, as in "&Copier\tCtrl+C". Only the
        // part before the tab is kept, since shortcuts vary with the platform. The comparison
        // covers the order of the entries too.
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
        QCOMPARE(texts, (QStringList{"&Annuler", "&Rétablir", "Co&uper", "&Copier", "C&oller", "Supprimer",
                                     "Tout sélectionner"}));
    }

    // The rules an entry must meet to replace the English text.
    void entryRules_data() {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("disambiguation");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // Gives the columns their exact types, which QTest::addColumn demands of the data streamed
        // in. An empty context or disambiguation is turned into a null pointer by entryRules().
        const auto row = [](const char* name, const char* context, const char* source,
                            const char* disambiguation, int n, const QString& expected) {
            QTest::newRow(name) << QByteArray(context) << QByteArray(source) << QByteArray(disambiguation)
                                << n << expected;
        };
        row("translated", "Sample", "Plain", "", -1, QStringLiteral("Simple"));
        row("fuzzy leaves English", "Sample", "Fuzzy", "", -1, QStringLiteral("Fuzzy"));
        row("badformat leaves English", "Sample", "Bad format %1", "", -1, QStringLiteral("Bad format %1"));
        row("empty translation leaves English", "Sample", "Untranslated", "", -1,
            QStringLiteral("Untranslated"));
        row("no entry leaves English", "Sample", "Missing", "", -1, QStringLiteral("Missing"));
        row("context must match", "Other", "Plain", "", -1, QStringLiteral("Plain"));
        row("disambiguation", "Sample", "Type", "column header", -1, QStringLiteral("Genre"));
        // There is no entry for "Sample|menu", so the one for "Sample" without disambiguation
        // answers. The row above shows that an exact match goes first.
        row("unknown disambiguation falls back", "Sample", "Type", "menu", -1,
            QStringLiteral("Type de fichier"));
        // In French 0 and 1 take the first form and larger numbers the second, so 0 gives "0
        // fichier" and 12 gives "12 fichiers". The sample's header has no Plural-Forms line, so
        // the rule cannot come from there.
        row("plural, one", "Sample", "%n file(s)", "", 1, QStringLiteral("1 fichier"));
        row("plural, zero", "Sample", "%n file(s)", "", 0, QStringLiteral("0 fichier"));
        row("plural, several", "Sample", "%n file(s)", "", 12, QStringLiteral("12 fichiers"));
        // The reference in the sample is "sampleunit.rsgreeting": the unit, a dot, then the
        // identifier in lower case. "rsGreeting" has to match it whatever the case.
        row("identifier found by its reference", "", "rsGreeting", "", -1, QStringLiteral("Bonjour"));
        // The sample also holds an entry whose msgid is literally "rsFarewell". Getting the
        // identifier back shows that once a reference matches, even a fuzzy one, the search does
        // not go on to the msgids.
        row("fuzzy entry found by reference leaves the text", "", "rsFarewell", "", -1,
            QStringLiteral("rsFarewell"));
        // The reference belongs to "otherunit", so it must not answer while "sampleunit" is
        // applied, although both stand in the same catalogue.
        row("reference of another unit", "", "rsNothing", "", -1, QStringLiteral("rsNothing"));
        // "Hello" is no identifier in the references, so the search goes on to the msgid of the
        // same entry.
        row("without a reference, found by msgid", "", "Hello", "", -1, QStringLiteral("Bonjour"));
    }

    void entryRules() {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, disambiguation);
        QFETCH(int, n);
        QFETCH(QString, expected);
        // The same key and text are registered for each row, so the rows do not depend on one
        // another.
        RegisterEmbeddedText(QStringLiteral("sampleunit.fr"), QStringLiteral("PO"), sampleCatalogue);
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("sampleunit"), french));
        QCOMPARE(translated(context.isEmpty() ? nullptr : context.constData(), source.constData(),
                            disambiguation.isEmpty() ? nullptr : disambiguation.constData(), n),
                 expected);
    }

    // Applying a catalogue again replaces the first translator instead of
    // adding a second one behind it.
    void secondCallReplacesTheTranslator() {
        RegisterEmbeddedText(QStringLiteral("stackunit.fr"), QStringLiteral("PO"),
                             "msgctxt \"Stack\"\nmsgid \"One\"\nmsgstr \"Un\"\n");
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("stackunit"), french));
        QCOMPARE(translated("Stack", "One"), QStringLiteral("Un"));
        // Registering under the same key again has to replace the text, otherwise the call below
        // would apply the old catalogue once more.
        RegisterEmbeddedText(QStringLiteral("stackunit.fr"), QStringLiteral("PO"),
                             "msgctxt \"Stack\"\nmsgid \"Two\"\nmsgstr \"Deux\"\n");
        // The other spelling is deliberate: "StackUnit" and "stackunit" have to count as one unit,
        // both for finding the text and for replacing its translator.
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("StackUnit"), french));
        QCOMPARE(translated("Stack", "Two"), QStringLiteral("Deux"));
        // This is the line that proves the replacement. If the first translator were still
        // installed behind the new one, it would answer "Un".
        QCOMPARE(translated("Stack", "One"), QStringLiteral("One"));
    }

    // A damaged catalogue gives what it can; one with nothing readable is not
    // applied. Start-up goes on either way.
    void malformedCatalogue() {
        // Neither the stray bytes, the unclosed string nor the msgstr without quotes gives a
        // usable entry, so the call has to return false.
        RegisterEmbeddedText(QStringLiteral("brokenunit.fr"), QStringLiteral("PO"),
                             "\xff\xfe garbage\nmsgid \"x\nmsgstr 12\n\"\"\n");
        QVERIFY(!TranslateUnitFromEmbeddedPO(QStringLiteral("brokenunit"), french));
        // The first entry has an unclosed quote and is lost, but the one after the blank line is
        // whole. One good entry is enough for the catalogue to be applied.
        RegisterEmbeddedText(
            QStringLiteral("halfunit.fr"), QStringLiteral("PO"),
            "msgid \"x\nmsgstr \"X\"\n\nmsgctxt \"Half\"\nmsgid \"Kept\"\nmsgstr \"Gardé\"\n");
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("halfunit"), french));
        QCOMPARE(translated("Half", "Kept"), QStringLiteral("Gardé"));
    }

    // What the catalogue declares: each entry readable, French for every text,
    // the placeholders and keyboard accelerators of the English text kept.
    void catalogueIsSound() {
        RegisterLclFrenchCatalogue();
        QByteArray text;
        // Works on the parsed entries because a translator would hide the faults sought here: a
        // skipped or duplicate entry shows no trace in the texts it returns.
        QVERIFY(FindEmbeddedText(QStringLiteral("lclstrconsts.fr"), QStringLiteral("PO"), text));
        const PoCatalogue catalogue = ReadPoCatalogue(text);
        QVERIFY(catalogue.hasHeader);
        QVERIFY(catalogue.header.contains(QStringLiteral("Language: fr\n")));
        QVERIFY(catalogue.header.contains(QStringLiteral("charset=UTF-8")));
        QCOMPARE(catalogue.skippedEntries, 0);

        int withContext = 0;
        int emptyTranslations = 0;
        int fuzzy = 0;
        QSet<QString> seen;
        const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
        // The list is sorted because a translation may change the order: "%1 of %2" and "%2 sur
        // %1" both give %1, %2. Repeated placeholders stay in the list, so their number counts
        // too. Only one digit is read, so %10 would pass for %1.
        const auto placeholders = [&placeholder](const QString& s) {
            QStringList found;
            for (const QRegularExpressionMatch& match : placeholder.globalMatch(s))
                found.append(match.captured());
            found.sort();
            return found;
        };
        // "&&" stands for a plain ampersand and is removed before counting: "Save && &Quit" has
        // one accelerator. Only the number has to agree, since the letter may differ in French.
        // The removal works on a copy of the text.
        const auto accelerators = [](const QString& s) {
            return QString(s).remove(QStringLiteral("&&")).count('&');
        };
        for (const PoEntry& entry : catalogue.entries) {
            withContext += entry.hasContext ? 1 : 0;
            emptyTranslations += entry.hasTranslation() ? 0 : 1;
            fuzzy += entry.fuzzy ? 1 : 0;
            // The separator keeps pairs apart that would otherwise run together, such as "ab" with
            // "c" and "a" with "bc". The same msgid may appear under several contexts, but only
            // once in each.
            const QString key = entry.context + QLatin1Char('\x04') + entry.msgid;
            QVERIFY2(!seen.contains(key), qPrintable(entry.msgid));
            seen.insert(key);
            // A plural entry has several translations, and each has to keep the placeholders and
            // accelerators of the msgid. The first mismatch ends the test.
            for (const QString& translation : entry.msgstr) {
                QCOMPARE(placeholders(translation), placeholders(entry.msgid));
                QCOMPARE(accelerators(translation), accelerators(entry.msgid));
            }
        }
        // These are exact totals: adding or removing an entry in the catalogue means changing both
        // numbers. Their being equal also means that no entry lacks a context.
        QCOMPARE(catalogue.entries.size(), 152);
        QCOMPARE(withContext, 152);
        QCOMPARE(emptyTranslations, 0);
        QCOMPARE(fuzzy, 0);
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up before it runs
// them.
QTEST_MAIN(TestTranslateUnit)
#include "test_translateunit.moc"
