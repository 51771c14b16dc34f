/*
 * Checks SettingsFile against real bytes in a temporary folder. Some tests write a file by hand
 * and look at what the object reads; others write through the object and compare the resulting
 * file byte for byte. They share one path, and init removes the file there before each test or
 * data row. The expected bytes fix the format: CRLF line ends, one empty line between sections,
 * UTF-8 unless a byte order mark says otherwise, and no raw line break inside a value. Further
 * tests make a write fail and check that what stood on disk is still there.
 */
#include "settings/settingsfile.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Reproduces a full disk: writing past `limit` bytes fails with EFBIG.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the write under test.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write
        // returns an error instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from a copy so that the hard limit stays as it was. Only the soft limit goes
        // down, which lets the destructor raise it again without privileges.
        rlimit lowered = m_previous;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the limit first: the signal stays ignored for as long as the low limit holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

// The folder lasts for the whole run while the file lasts for one test, so a test that leaves
// anything else under m_path must remove it itself.
class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("user_config.ini"));
        // On POSIX this also deletes the read-only file left by readOnlyFileRefusesPlainWrites,
        // since deletion depends on the folder's permissions. It does not delete a folder.
        QFile::remove(m_path);
    }

    void readString_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // One sample serves all rows but the last. It mixes CRLF and plain LF line ends, and
        // blanks around names and values, so each row only picks a section and a key.
        const QByteArray sample = "  [FMain]  \r\n"
                                  "  edNomSauv =  C:\\Bases\\backup\\Famille.FBK \t\r\n"
                                  "Vide=\r\n"
                                  "Guillemets=\"  entre guillemets  \"\r\n"
                                  "Apostrophes='abc'\r\n"
                                  "UnGuillemet=\"\r\n"
                                  "Melange=\"abc'\r\n"
                                  "Double=premier\r\n"
                                  "double=second\r\n"
                                  "Egal=a=b\r\n"
                                  "\r\n"
                                  "[Autre]\n"
                                  "Cle=unix\n";
        QTest::newRow("blanks around line, key and value") << sample << "FMain"
                                                           << "edNomSauv"
                                                           << "C:\\Bases\\backup\\Famille.FBK";
        QTest::newRow("names without regard to case") << sample << "fmain"
                                                      << "EDNOMSAUV"
                                                      << "C:\\Bases\\backup\\Famille.FBK";
        // A key with nothing after its equals sign gives the empty string. The default is for a
        // missing key or section only.
        QTest::newRow("present and empty") << sample << "FMain"
                                           << "Vide"
                                           << "";
        QTest::newRow("missing key") << sample << "FMain"
                                     << "Absente"
                                     << "défaut";
        QTest::newRow("missing section") << sample << "Nulle"
                                         << "edNomSauv"
                                         << "défaut";
        // Blanks are trimmed outside the quotes and kept inside them, so quoting protects blanks
        // at the ends of a value.
        QTest::newRow("double quotes removed") << sample << "FMain"
                                               << "Guillemets"
                                               << "  entre guillemets  ";
        QTest::newRow("apostrophes removed") << sample << "FMain"
                                             << "Apostrophes"
                                             << "abc";
        // A single quote character is both first and last in its value. Removing a pair therefore
        // needs at least two characters, or this value would be lost.
        QTest::newRow("a quote alone stays") << sample << "FMain"
                                             << "UnGuillemet"
                                             << "\"";
        QTest::newRow("different quotes stay") << sample << "FMain"
                                               << "Melange"
                                               << "\"abc'";
        // Double=premier and double=second are the same key when case is ignored; the earlier line
        // wins.
        QTest::newRow("first of two equal keys") << sample << "FMain"
                                                 << "DOUBLE"
                                                 << "premier";
        // The line is split at its first equals sign: Egal=a=b gives the key Egal and the value
        // a=b.
        QTest::newRow("equals sign in the value") << sample << "FMain"
                                                  << "Egal"
                                                  << "a=b";
        QTest::newRow("line feeds only") << sample << "Autre"
                                         << "Cle"
                                         << "unix";
        // An empty section name does not reach the lines above the first header; the default comes
        // back.
        QTest::newRow("key before any section") << QByteArray("Cle=rien\r\n[S]\r\n") << ""
                                                << "Cle"
                                                << "défaut";
    }
    void readString() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(m_path, content);
        const SettingsFile settings(m_path);
        QVERIFY(settings.loadProblem().isEmpty());
        QCOMPARE(settings.readString(section, key, QStringLiteral("défaut")), expected);
    }

    // Each row gives the text that follows K, equals sign included. "=" therefore means a key with
    // an empty value, and a null string means no key at all.
    void readNumbers_data() {
        QTest::addColumn<QString>("stored"); // empty: the key is absent
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");

        // Integers default to 42, booleans to true.
        QTest::newRow("absent") << QString() << 42 << true;
        QTest::newRow("empty") << "=" << 42 << true;
        QTest::newRow("one") << "=1" << 1 << true;
        QTest::newRow("zero") << "=0" << 0 << false;
        // The rows expect a boolean to be true when its text begins with 1. So 10 and 1.5 are
        // true, while 7, -35 and the word are false without falling back to the default true.
        QTest::newRow("begins with 1") << "=10" << 10 << true;
        QTest::newRow("negative") << "=-35" << -35 << false;
        QTest::newRow("quoted") << "=\"7\"" << 7 << false;
        QTest::newRow("word") << "=oui" << 42 << false;
        // Text that is not wholly an integer gives the default 42; it is not cut down to 1.
        QTest::newRow("decimal point") << "=1.5" << 42 << true;
        QTest::newRow("hexadecimal") << "=0x10" << 42 << false;
        // 99999999999 does not fit in a 32-bit int, so the default is returned and not a clipped
        // or wrapped number.
        QTest::newRow("too large") << "=99999999999" << 42 << false;
    }
    void readNumbers() {
        QFETCH(QString, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        // Tests isNull and not isEmpty, so that only the row without a key leaves the K line out.
        writeFile(m_path, "[S]\r\n" + (stored.isNull() ? QByteArray() : "K" + stored.toUtf8() + "\r\n"));
        const SettingsFile settings(m_path);
        QCOMPARE(settings.readInteger(QStringLiteral("S"), QStringLiteral("K"), 42), integer);
        QCOMPARE(settings.readBool(QStringLiteral("S"), QStringLiteral("K"), true), boolean);
    }

    void fileFormat() {
        SettingsFile settings(m_path);
        settings.writeString(QStringLiteral("FMain"), QStringLiteral("edNomSauv"), QStringLiteral("é.fbk"));
        settings.writeInteger(QStringLiteral("FMain"), QStringLiteral("FMain.Top"), 186);
        settings.writeBool(QStringLiteral("Autre"), QStringLiteral("Coche"), true);
        settings.writeBool(QStringLiteral("Autre"), QStringLiteral("Decoche"), false);
        // Rewriting a key keeps its place, whatever the case of its name.
        settings.writeString(QStringLiteral("fmain"), QStringLiteral("EDNOMSAUV"), QStringLiteral("b.fbk"));
        // The key keeps its first spelling, edNomSauv, although it was rewritten as EDNOMSAUV. The
        // file is read with no flush beforehand: outside a HeldWrites scope each write reaches the
        // disk at once.
        QCOMPARE(readFile(m_path), QByteArray("[FMain]\r\nedNomSauv=b.fbk\r\nFMain.Top=186\r\n\r\n"
                                              "[Autre]\r\nCoche=1\r\nDecoche=0\r\n"));

        // Erasing forgets the section's place: written again, [FMain] comes after [Autre], and its
        // old keys do not return.
        settings.eraseSection(QStringLiteral("FMAIN"));
        settings.writeString(QStringLiteral("FMain"), QStringLiteral("X"), QStringLiteral("y"));
        QCOMPARE(readFile(m_path), QByteArray("[Autre]\r\nCoche=1\r\nDecoche=0\r\n\r\n[FMain]\r\nX=y\r\n"));
        QVERIFY(settings.sectionExists(QStringLiteral("autre")));
        QVERIFY(settings.keyExists(QStringLiteral("Autre"), QStringLiteral("coche")));
        QVERIFY(!settings.keyExists(QStringLiteral("Autre"), QStringLiteral("X")));
        QCOMPARE(settings.sectionNames(), QStringList({QStringLiteral("Autre"), QStringLiteral("FMain")}));
    }

    void readFileWrittenBack() {
        // Comments stay where they were; empty lines and stray blanks do not.
        writeFile(m_path, "\r\n[A]\r\n; remarque\r\n  k = v  \r\n\r\n\r\n[B]\r\n");
        SettingsFile settings(m_path);
        settings.writeString(QStringLiteral("B"), QStringLiteral("n"), QStringLiteral("1"));
        // Writing one key in [B] rewrites the whole file, so [A] is tidied too: "  k = v  "
        // becomes k=v and the two empty lines between the sections become one.
        QCOMPARE(readFile(m_path), QByteArray("[A]\r\n; remarque\r\nk=v\r\n\r\n[B]\r\nn=1\r\n"));
    }

    void byteOrderMark_data() {
        // Held as an int so that the column needs no metatype declaration for the enumeration; the
        // test casts it back.
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << int(QStringConverter::Utf8);
        QTest::newRow("UTF-16LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16BE") << int(QStringConverter::Utf16BE);
    }
    void byteOrderMark() {
        QFETCH(int, encoding);
        const auto enc = QStringConverter::Encoding(encoding);
        QStringEncoder encoder(enc, QStringConverter::Flag::WriteBom);
        writeFile(m_path,
                  encoder.encode(QStringLiteral("[Général]\r\nBase=C:\\Généalogie\\Famille.fdb\r\n")));

        SettingsFile settings(m_path);
        QVERIFY(settings.loadProblem().isEmpty());
        QCOMPARE(settings.readString(QStringLiteral("général"), QStringLiteral("Base"), QString()),
                 QStringLiteral("C:\\Généalogie\\Famille.fdb"));
        settings.writeString(QStringLiteral("Général"), QStringLiteral("Ajout"), QStringLiteral("éà"));

        // A new encoder is needed because an encoder writes its mark only at the start of its
        // output; the first one has already done so. The file is expected to keep both its
        // encoding and its mark after a write.
        QStringEncoder expected(enc, QStringConverter::Flag::WriteBom);
        QCOMPARE(readFile(m_path), expected.encode(QStringLiteral(
                                       "[Général]\r\nBase=C:\\Généalogie\\Famille.fdb\r\nAjout=éà\r\n")));
    }

    // What a Windows editor saves: its code page, not UTF-8. Read as such, then
    // written back in UTF-8, without a mark.
    void windows1252File() {
        // The byte E9 followed by a plain letter is not valid UTF-8, which is what shows that the
        // file is in another encoding. The byte 81 has no character in Windows-1252 and must come
        // through as U+0081, not be dropped or replaced.
        writeFile(m_path, "[G\xe9n\xe9ral]\r\nK=caf\xe9 \x80 \x9c \x81\r\n");
        SettingsFile settings(m_path);
        QVERIFY(settings.loadProblem().isEmpty());
        QCOMPARE(settings.readString(QStringLiteral("Général"), QStringLiteral("K"), QStringLiteral("d")),
                 QStringLiteral("café € œ \u0081"));
        settings.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("é"));
        QCOMPARE(readFile(m_path),
                 QStringLiteral("[Général]\r\nK=café € œ \u0081\r\n\r\n[S]\r\nK=é\r\n").toUtf8());
    }

    // The mark declares UTF-8, so the code page is not tried as it is for a file without one.
    // Nothing is kept from the broken text, not even the intact [S] header.
    void brokenTextAfterAMarkGivesDefaults() {
        writeFile(m_path, QByteArray("\xef\xbb\xbf[S]\r\nK=caf\xe9\r\n"));
        SettingsFile settings(m_path);
        QVERIFY(!settings.loadProblem().isEmpty());
        QVERIFY(settings.sectionNames().isEmpty());
    }

    void linesBeforeTheFirstSectionAreKept() {
        writeFile(m_path, "; écrit à la main\r\n  Cle=rien \r\n\r\n[S]\r\nK=v\r\n");
        SettingsFile settings(m_path);
        // Lines above the first header are carried along in the file but cannot be read as keys.
        QCOMPARE(settings.readString(QString(), QStringLiteral("Cle"), QStringLiteral("d")), "d");
        QCOMPARE(settings.sectionNames(), QStringList({"S"}));
        settings.writeString(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("1"));
        // The literal is cut after \xa9 because the c that follows is a hexadecimal digit and
        // would be taken into the escape.
        QCOMPARE(readFile(m_path), QByteArray("; \xc3\xa9"
                                              "crit \xc3\xa0"
                                              " la main\r\nCle=rien\r\n[S]\r\nK=v\r\nN=1\r\n"));
    }

    void heldWritesMakeOneRewrite() {
        writeFile(m_path, "[S]\r\nK=ancien\r\n");
        SettingsFile settings(m_path);
        {
            // Opens a scope in which changes stay in memory: one erasure and a hundred writes
            // leave the file untouched.
            const SettingsFile::HeldWrites held(settings);
            settings.eraseSection(QStringLiteral("S"));
            for (int i = 0; i < 100; ++i)
                settings.writeInteger(QStringLiteral("S"), QStringLiteral("K%1").arg(i), i);
            QCOMPARE(readFile(m_path), QByteArray("[S]\r\nK=ancien\r\n"));
        }
        // The end of the scope writes nothing by itself. The changes wait for writeHeldChanges,
        // which then makes a single rewrite.
        QCOMPARE(settings.fileRewrites(), 0);
        settings.writeHeldChanges();
        QCOMPARE(settings.fileRewrites(), 1);
        // A separate object reads K99 back from the disk, not from the memory of the first one.
        QCOMPARE(SettingsFile(m_path).readInteger(QStringLiteral("S"), QStringLiteral("K99"), -1), 99);
        settings.writeHeldChanges(); // nothing left to write
        QCOMPARE(settings.fileRewrites(), 1);
    }

    // storedAsIs says whether the bytes after "Valeur=" are the plain value. Values with line
    // breaks or control characters need an escaped form, and so does one that merely looks
    // escaped, or reading would decode text that was never encoded.
    void valuesReadBackExactly_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("storedAsIs");
        QTest::newRow("Windows path") << "C:\\Bases\\backup\\x.FBK" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("log of three lines")
            << "Sauvegarde par Gbak.\r\ngbak: ligne\r\nSauvegarde terminée." << false;
        QTest::newRow("line feeds and blanks at the ends") << "  début\n\nfin  \n  " << false;
        // Mixes real line breaks with a backslash followed by n, which must stay distinct after
        // reading back.
        QTest::newRow("backslashes with a line break") << "C:\\a\\n\\\r\n\\x41" << false;
        QTest::newRow("tab and control character") << "a\tb\x01" << false;
        QTest::newRow("looks escaped") << "~ml~a\\nb" << false;
        QTest::newRow("quoted lines") << "\"a\nb\"" << false;
    }
    void valuesReadBackExactly() {
        QFETCH(QString, value);
        QFETCH(bool, storedAsIs);
        {
            SettingsFile settings(m_path);
            settings.writeString(QStringLiteral("S"), QStringLiteral("Valeur"), value);
            // A key after the value shows that nothing of the value spills into the next line.
            settings.writeString(QStringLiteral("S"), QStringLiteral("Suivante"), QStringLiteral("x"));
        }
        const QByteArray bytes = readFile(m_path);
        // The three line ends belong to the [S] header, Valeur and Suivante.
        QCOMPARE(bytes.count("\r\n"), 3); // the value holds no line break of its own
        QCOMPARE(bytes.contains("Valeur=" + value.toUtf8() + "\r\n"), storedAsIs);
        const SettingsFile settings(m_path);
        QCOMPARE(settings.readString(QStringLiteral("S"), QStringLiteral("Valeur"), QStringLiteral("?")),
                 value);
        QCOMPARE(settings.readString(QStringLiteral("S"), QStringLiteral("Suivante"), QString()), "x");
    }

    void readOnlyFileRefusesPlainWrites() {
        writeFile(m_path, "[S]\r\nK=ancien\r\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
        SettingsFile settings(m_path);
        QVERIFY_THROWS_EXCEPTION(ESettingsWriteError, settings.writeString("S", "K", "nouveau"));
        // The erasure fails on disk but takes effect in memory, which is why the section is gone
        // from the object while the file still has it.
        QVERIFY_THROWS_EXCEPTION(ESettingsWriteError, settings.eraseSection("S"));
        QCOMPARE(readFile(m_path), QByteArray("[S]\r\nK=ancien\r\n"));
        // The image keeps the changes, for a later flush.
        QVERIFY(!settings.sectionExists("S"));
    }

    void failedWriteLeavesOldFileIntact() {
        const QByteArray old = "[FMain]\r\nedNomSauv=C:\\Bases\\backup\\Famille.FBK\r\n";
        writeFile(m_path, old);
        SettingsFile settings(m_path);
        {
            // The old file has 48 bytes and fits under the limit; the new one, with 4000 more
            // characters, does not. The block lifts the limit before the checks.
            const FileSizeLimit limit(256);
            QVERIFY_THROWS_EXCEPTION(ESettingsWriteError,
                                     settings.writeString("FMain", "MemoInfos", QString(4000, u'x')));
        }
        QCOMPARE(readFile(m_path), old);
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"user_config.ini"}));
    }

    void fileThatCannotBeReplaced() {
        // A folder with something in it stands where the file should be, so neither opening nor
        // replacing it as a file can work.
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/contenu")));
        SettingsFile settings(m_path);
        QVERIFY(!settings.loadProblem().isEmpty());
        // Caught by hand because the message is checked as well: it must name the path in the
        // platform's own notation.
        try {
            settings.writeString("S", "K", "v");
            QFAIL("the write should have failed");
        } catch (const ESettingsWriteError& error) {
            QVERIFY(error.message().contains(QDir::toNativeSeparators(m_path)));
        }
        QVERIFY(QFileInfo(m_path + QStringLiteral("/contenu")).isDir());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // init removes only a file, so this folder would otherwise stand in the way of the next
        // test.
        QDir(m_path).removeRecursively();
    }

    void missingFolderIsCreated() {
        // Two levels are missing, nouveau and dossier; the first write has to make both.
        const QString path = m_dir.filePath(QStringLiteral("nouveau/dossier/user_config.ini"));
        SettingsFile settings(path);
        settings.writeString("S", "K", "v");
        QCOMPARE(readFile(path), QByteArray("[S]\r\nK=v\r\n"));
    }
};

// Runs on QCoreApplication, so no display or platform plugin is needed.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
