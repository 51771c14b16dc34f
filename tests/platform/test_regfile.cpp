/*
 * Checks how RegFile turns the bytes of an exported registry file into keys and string values.
 * Small helpers build the bytes in memory, in a chosen encoding, and the tests pass them to
 * RegFile::parse, then ask keyExists and stringValue. One table repeats a realistic export under
 * several headers and encodings, and another isolates one rule of the format per row. The
 * remaining tests feed random bytes and load a path that does not exist.
 */
#include "platform/regfile.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using platform::RegFile;

namespace {

// UTF-16LE appears only with its byte order mark, because without one the parser does not
// recognise it; a row of lookups_data covers that case.
enum class Encoding { Utf8, Utf8WithBom, Utf16LeWithBom };

const QString Regedit5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Regedit4 = QStringLiteral("REGEDIT4");

// The lines of a file joined with CR LF, as the Registry Editor writes them.
QByteArray regFile(const QStringList& lines, Encoding encoding = Encoding::Utf8) {
    // The last line gets its CR LF too; the row without a final line end therefore builds its
    // bytes by hand.
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LeWithBom: {
        // The encoder writes no byte order mark by default, so the two bytes are put in front by
        // hand.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(utf16(text));
    }
    }
    // Reached by none of the enumerators; it gives the function a result on every path.
    return {};
}

const QString LignoramaPath = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path");
const QString LignoramaSettings = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings");
const QString FirebirdInstances =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances");

// What a user's machine holds: Lignorama's keys, read by the main window, and the
// Firebird server's key, read to find gbak.
QStringList lignoramaExport(const QString& header) {
    // NomBase6 to NomBase8 are left out on purpose, NomBase0 and NomBase2 are equal, and NomBase4
    // runs over two lines through its trailing backslash. DefaultInstance ends with a doubled
    // backslash before the quote: the pair is one backslash, and the quote still closes the
    // string.
    return {
        header,
        QString(),
        QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]"),
        QStringLiteral("\"PathFileNameBdd\"=\"C:\\\\Généalogie\\\\Famille.fdb\""),
        QString(),
        QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings]"),
        QStringLiteral("\"NomBase0\"=\"C:\\\\Bases\\\\Dupont.fdb\""),
        QStringLiteral("\"NomBase1\"=\"\""),
        QStringLiteral("\"NomBase2\"=\"C:\\\\Bases\\\\Dupont.fdb\""),
        QStringLiteral("\"NomBase3\"=dword:00000001"),
        QStringLiteral("\"NomBase4\"=hex(2):43,00,3a,00,5c,00,78,00,2e,00,66,00,64,00,62,00,00,\\"),
        QStringLiteral("  00"),
        QStringLiteral("\"NomBase5\"=\"serveur:C:\\\\Bases\\\\x.fdb\""),
        QStringLiteral("\"NomBase9\"=\"C:\\\\Bases\\\\Élodie «test».fdb\""),
        QStringLiteral("\"NomBase10\"=\"C:\\\\Bases\\\\Onze.fdb\""),
        QString(),
        QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances]"),
        QStringLiteral("\"DefaultInstance\"=\"C:\\\\Program Files\\\\Firebird\\\\Firebird_2_5\\\\\""),
    };
}

// Lines after a version 5 header, for the rows that check one rule each.
QByteArray body(const QStringList& lines) {
    return regFile(QStringList{Regedit5} + lines);
}

// An invalid QVariant means that no string is expected. An empty QString is a valid QVariant, so a
// row can tell an absent value from an empty one.
const QVariant Nothing;

} // namespace

class TestRegFile : public QObject {
    Q_OBJECT

private slots:
    void lignoramaKeys_data() {
        QTest::addColumn<QByteArray>("file");
        const std::pair<const char*, Encoding> encodings[] = {
            {"UTF-8", Encoding::Utf8},
            {"UTF-8 with BOM", Encoding::Utf8WithBom},
            {"UTF-16LE with BOM", Encoding::Utf16LeWithBom},
        };
        // Two headers times three encodings give six rows, and the same answers are expected from
        // each.
        for (const QString& header : {Regedit4, Regedit5}) {
            for (const auto& [encodingName, encoding] : encodings) {
                QTest::addRow("%s, %s", qPrintable(header), encodingName)
                    << regFile(lignoramaExport(header), encoding);
            }
        }
    }
    void lignoramaKeys() {
        QFETCH(QByteArray, file);
        const RegFile reg = RegFile::parse(file);

        QVERIFY(reg.keyExists(LignoramaPath));
        QCOMPARE(reg.stringValue(LignoramaPath, QStringLiteral("PathFileNameBdd")),
                 QStringLiteral("C:\\Généalogie\\Famille.fdb"));

        QVERIFY(reg.keyExists(LignoramaSettings));
        // The position in the list is the number after NomBase. A null QString means that nothing
        // may be read, while QString("") is empty but not null and must come back as an empty
        // string.
        const QStringList expected = {
            QStringLiteral("C:\\Bases\\Dupont.fdb"),
            QString(""),
            QStringLiteral("C:\\Bases\\Dupont.fdb"),
            QString(), // a number
            QString(), // an expandable string, written as binary data
            QStringLiteral("serveur:C:\\Bases\\x.fdb"),
            QString(), // absent
            QString(),
            QString(),
            QStringLiteral("C:\\Bases\\Élodie «test».fdb"),
            QStringLiteral("C:\\Bases\\Onze.fdb"),
        };
        for (int i = 0; i < expected.size(); ++i) {
            const auto value = reg.stringValue(LignoramaSettings, QStringLiteral("NomBase%1").arg(i));
            // This must be isNull and not isEmpty, or NomBase1, present with an empty string,
            // would be expected to be missing.
            if (expected[i].isNull())
                QVERIFY2(!value, qPrintable(QStringLiteral("NomBase%1 should not be read").arg(i)));
            else
                QCOMPARE(value, expected[i]);
        }

        QCOMPARE(reg.stringValue(FirebirdInstances, QStringLiteral("DefaultInstance")),
                 QStringLiteral("C:\\Program Files\\Firebird\\Firebird_2_5\\"));
        QVERIFY(!reg.stringValue(FirebirdInstances, QStringLiteral("Missing")));
        QVERIFY(!reg.keyExists(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Other")));
        // The path exists under the current user only and must not be found under the other hive.
        QVERIFY(!reg.keyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Lignorama\\Path")));
    }

    // The key and name columns are what is asked; keyExists and value are what is expected. The
    // two answers are separate, since a key can exist without the value.
    void lookups_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keyExists");
        QTest::addColumn<QVariant>("value");

        const QString k = QStringLiteral("HKEY_CURRENT_USER\\K");
        const QString a = QStringLiteral("a");
        const QString kLine = QStringLiteral("[HKEY_CURRENT_USER\\K]");
        // Puts the version 5 header before the lines. Rows that test the header, the line ends or
        // the encoding cannot use it and build their bytes themselves further down.
        auto row = [&](const char* name, const QStringList& lines, const QString& key, const QString& value,
                       bool exists, const QVariant& expected) {
            QTest::newRow(name) << body(lines) << key << value << exists << expected;
        };

        row("escaped quote", {kLine, "\"a\"=\"dit \\\"oui\\\"\""}, k, a, true, QStringLiteral("dit \"oui\""));
        // In the file the data is C: and two backslashes, then the closing quote. Read in pairs,
        // the backslashes make one, and the quote is not taken as escaped.
        row("backslash before closing quote", {kLine, "\"a\"=\"C:\\\\\""}, k, a, true,
            QStringLiteral("C:\\"));
        // A backslash that precedes neither a quote nor another backslash stays as it is, so a
        // path written with single backslashes survives.
        row("other backslash kept", {kLine, "\"a\"=\"C:\\Bases\\x.fdb\""}, k, a, true,
            QStringLiteral("C:\\Bases\\x.fdb"));
        row("escaped quote in name", {kLine, "\"a\\\"b\"=\"v\""}, k, QStringLiteral("a\"b"), true,
            QStringLiteral("v"));
        row("empty string", {kLine, R"("a"="")"}, k, a, true, QString(""));
        // The default value, written @ in the file, is asked for with an empty name; the next row
        // shows that the name "@" does not find it.
        row("default value", {kLine, R"(@="défaut")"}, k, QString(), true, QStringLiteral("défaut"));
        row("default value is not named @", {kLine, R"(@="défaut")"}, k, QStringLiteral("@"), true, Nothing);
        row("blanks around =", {kLine, R"(  "a" =  "v"  )"}, k, a, true, QStringLiteral("v"));
        row("key case", {QStringLiteral("[hkey_current_user\\software\\LIGNORAMA]"), R"("a"="v")"},
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Lignorama"), a, true, QStringLiteral("v"));
        row("value name case", {kLine, R"("NomBase0"="v")"}, k, QStringLiteral("NOMBASE0"), true,
            QStringLiteral("v"));
        // Short and long hive names are the same key, whichever of the two stands in the file and
        // whichever is asked.
        row("short hive in file", {QStringLiteral("[HKCU\\K]"), R"("a"="v")"}, k, a, true,
            QStringLiteral("v"));
        row("short hive asked", {QStringLiteral("[HKEY_LOCAL_MACHINE\\K]"), R"("a"="v")"},
            QStringLiteral("HKLM\\K"), a, true, QStringLiteral("v"));
        row("hives differ", {QStringLiteral("[HKEY_LOCAL_MACHINE\\K]"), R"("a"="v")"}, k, a, false, Nothing);
        row("trailing backslash of key", {QStringLiteral("[HKEY_CURRENT_USER\\K\\]"), R"("a"="v")"}, k, a,
            true, QStringLiteral("v"));
        // A section for K\Sub makes K exist as well, but the values of Sub do not show up under K.
        row("parent key exists", {QStringLiteral("[HKEY_CURRENT_USER\\K\\Sub]"), R"("a"="v")"}, k, a, true,
            Nothing);
        // Keys match by whole components: KK does not make K exist, although its path starts with
        // the same characters.
        row("prefix of a name is no key", {QStringLiteral("[HKEY_CURRENT_USER\\KK]")}, k, a, false, Nothing);
        row("key without values", {kLine}, k, a, true, Nothing);
        // K is opened twice, and the second opening must add to the values of the first, not
        // replace them.
        row("sections merge",
            {kLine, R"("a"="v")", QStringLiteral("[HKEY_CURRENT_USER\\L]"), kLine, R"("b"="w")"}, k, a, true,
            QStringLiteral("v"));
        row("last definition wins", {kLine, R"("a"="v")", R"("a"="w")"}, k, a, true, QStringLiteral("w"));
        // A later definition that is not a string removes the earlier string instead of leaving it
        // readable.
        row("number replaces string", {kLine, R"("a"="v")", R"("a"=dword:00000002)"}, k, a, true, Nothing);
        row("number", {kLine, R"("a"=dword:00000001)"}, k, a, true, Nothing);
        row("binary", {kLine, R"("a"=hex:01,02)"}, k, a, true, Nothing);
        row("expandable string", {kLine, R"("a"=hex(2):41,00,00,00)"}, k, a, true, Nothing);
        row("multi-string", {kLine, R"("a"=hex(7):41,00,00,00,00,00)"}, k, a, true, Nothing);
        // A backslash at the end of a line joins the next one, so the binary data covers three
        // lines and reading resumes at the fourth.
        row("value after continued binary",
            {kLine, "\"bin\"=hex:01,02,\\", QStringLiteral("  03,04,\\"), QStringLiteral("  05"),
             R"("a"="après")"},
            k, a, true, QStringLiteral("après"));
        // The second line looks like a value but continues the data of "bin", so it must not
        // define "a".
        row("continuation that looks like a value", {kLine, "\"bin\"=hex(7):01,\\", R"("a"="v")"}, k, a, true,
            Nothing);
        row("value deleted", {kLine, R"("a"="v")", R"("a"=-)"}, k, a, true, Nothing);
        // A key line starting with a minus does not create the key, and the values below it are
        // dropped.
        row("deleted key", {QStringLiteral("[-HKEY_CURRENT_USER\\K]"), R"("a"="v")"}, k, a, false, Nothing);
        // The value after the deleted key belongs to no section; it must not fall back to K,
        // opened just before.
        row("deleted key ends the section", {kLine, QStringLiteral("[-HKEY_CURRENT_USER\\L]"), R"("a"="v")"},
            k, a, true, Nothing);
        row("comment", {kLine, R"(; "a"="v")"}, k, a, true, Nothing);
        // A value met before any key line is dropped, not kept for the key that follows.
        row("value before any key", {R"("a"="v")", kLine}, k, a, true, Nothing);
        row("leading blank lines", {QString(), QString(), kLine, R"("a"="v")"}, k, a, true,
            QStringLiteral("v"));

        // Malformed input: the line is skipped, what follows is read.
        row("unterminated string", {kLine, R"("a"="v)", R"("b"="w")"}, k, QStringLiteral("b"), true,
            QStringLiteral("w"));
        row("unterminated string not read", {kLine, R"("a"="v)"}, k, a, true, Nothing);
        row("text after string", {kLine, R"("a"="v" x)"}, k, a, true, Nothing);
        row("no equals sign", {kLine, R"("a" "v")"}, k, a, true, Nothing);
        row("no data", {kLine, R"("a"=)"}, k, a, true, Nothing);
        row("unknown data", {kLine, R"("a"=v)"}, k, a, true, Nothing);
        row("unquoted name", {kLine, R"(a="v")"}, k, a, true, Nothing);
        row("lone quote", {kLine, QStringLiteral("\""), R"("a"="v")"}, k, a, true, QStringLiteral("v"));
        // Even without its closing bracket the line ends the section, so "a" is not stored under K
        // by mistake.
        row("unterminated key line ends the section",
            {kLine, QStringLiteral("[HKEY_CURRENT_USER\\L"), R"("a"="v")"}, k, a, true, Nothing);
        // A hive that is not known gives no key, even when asked for by the very name in the file.
        row("unknown hive", {QStringLiteral("[HKEY_NOWHERE\\K]"), R"("a"="v")"},
            QStringLiteral("HKEY_NOWHERE\\K"), a, false, Nothing);
        row("empty key line", {QStringLiteral("[]"), R"("a"="v")"}, k, a, false, Nothing);
        row("garbage", {kLine, QStringLiteral("zzz \x01\x02"), QStringLiteral("]"), R"("a"="v")"}, k, a, true,
            QStringLiteral("v"));

        // Without a known first line the whole file counts as empty, so even the key is absent.
        QTest::newRow("no header") << regFile({QStringLiteral("[HKEY_CURRENT_USER\\K]"), R"("a"="v")"}) << k
                                   << a << false << Nothing;
        QTest::newRow("unknown header")
            << regFile({QStringLiteral("REGEDIT5"), kLine, R"("a"="v")"}) << k << a << false << Nothing;
        // The header must come first; one found after a key line does not start the reading.
        QTest::newRow("header after content")
            << regFile({kLine, Regedit5, kLine, R"("a"="v")"}) << k << a << false << Nothing;
        QTest::newRow("LF line ends")
            << (Regedit4 + "\n" + kLine + "\n\"a\"=\"v\"\n").toUtf8() << k << a << true << QVariant("v");
        QTest::newRow("no final line end")
            << (Regedit4 + "\r\n" + kLine + "\r\n\"a\"=\"v\"").toUtf8() << k << a << true << QVariant("v");
        // The extra byte is half a UTF-16 unit. It must not spoil the text decoded before it.
        QTest::newRow("UTF-16LE with odd last byte")
            << regFile({Regedit5, kLine, R"("a"="v")"}, Encoding::Utf16LeWithBom) + QByteArray("\x41") << k
            << a << true << QVariant("v");
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16LE without BOM")
            << QByteArray(utf16(Regedit5 + "\r\n" + kLine + "\r\n\"a\"=\"v\"\r\n")) << k << a << false
            << Nothing;
        // The byte C3 announces a second byte, but a quote follows. It is read as the replacement
        // character U+FFFD, and the quote still closes the string.
        QTest::newRow("invalid UTF-8 in a value")
            << QByteArray(qPrintable(Regedit5 + "\r\n" + kLine + "\r\n")) + QByteArray("\"a\"=\"\xC3\"\r\n")
            << k << a << true << QVariant(QStringLiteral("\uFFFD"));
        QTest::newRow("empty file") << QByteArray() << k << a << false << Nothing;
        QTest::newRow("only a BOM") << QByteArray("\xFF\xFE") << k << a << false << Nothing;
    }
    void lookups() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(bool, keyExists);
        QFETCH(QVariant, value);

        const RegFile reg = RegFile::parse(file);
        QCOMPARE(reg.keyExists(key), keyExists);
        const std::optional<QString> read = reg.stringValue(key, name);
        // Presence is compared before content, so an absent value and an empty string cannot pass
        // for each other.
        QCOMPARE(read.has_value(), value.isValid());
        if (read)
            QCOMPARE(*read, value.toString());
    }

    // Whatever the bytes, parsing ends and lookups answer.
    void arbitraryBytesNeverFail() {
        // Made of the characters that mean something in the format, with bytes from byte order
        // marks and UTF-8, so that random text often reaches the parser's special cases.
        const QByteArray alphabet("[]\\\"=@;-:,() \r\n\t\xFF\xFE\xC3\xA9hexdwordHKCUK0a");
        // The fixed seed gives the same bytes at each run, so a failing round can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 2000; ++round) {
            // Odd rounds begin with a valid header and an open key, so the random part is read as
            // values. Even rounds begin with the UTF-16 mark, so the random bytes are decoded in
            // pairs.
            QByteArray bytes = round % 2 ? QByteArray("Windows Registry Editor Version 5.00\r\n[HKCU\\K]\r\n")
                                         : QByteArray("\xFF\xFE");
            // The length goes from 0 to 199; with 0 the parser gets the prefix alone.
            const int length = random.bounded(200);
            for (int i = 0; i < length; ++i)
                bytes += alphabet[random.bounded(int(alphabet.size()))];
            const RegFile reg = RegFile::parse(bytes);
            // The answers are ignored: the test asks only that both lookups return.
            reg.keyExists(QStringLiteral("HKCU\\K"));
            reg.stringValue(QStringLiteral("HKCU\\K"), QStringLiteral("a"));
        }
    }

    // Loading reports no error for a missing file; the result acts like a file without keys.
    void missingFileIsEmpty() {
        const RegFile reg = RegFile::load(QStringLiteral("/nonexistent/registry.reg"));
        QVERIFY(!reg.keyExists(LignoramaPath));
        QVERIFY(!reg.stringValue(LignoramaPath, QStringLiteral("PathFileNameBdd")));
    }
};

QTEST_GUILESS_MAIN(TestRegFile)
#include "test_regfile.moc"
