// The proven copy itself, on this machine's own disk: the copy is read back while it is being
// written, so sizes around the pieces and the device's blocks are copied whole; a copy whose
// read back differs from the SHA-256 it must have is never put under its name.
#include "ops/filehash.h"
#include "ops/provencopy.h"
#include "tests/support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

QByteArray randomBytes(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

constexpr qint64 Mega = 1024 * 1024;

} // namespace

class TestProvenCopy : public QObject {
    Q_OBJECT

private slots:
    void copied_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("vide") << qint64(0);
        QTest::newRow("un octet") << qint64(1);
        QTest::newRow("un bloc moins un") << qint64(4095);
        QTest::newRow("un bloc et un") << qint64(4097);
        QTest::newRow("un morceau juste") << 8 * Mega;
        QTest::newRow("plusieurs morceaux et un reste") << 20 * Mega + 123;
        QTest::newRow("plus que l'avance permise") << 72 * Mega + 4096;
    }
    void copied() {
        QFETCH(qint64, size);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray bytes = randomBytes(size);
        const QString source = home.filePath(QStringLiteral("Famille.FBK"));
        writeFile(source, bytes);
        const QString place = home.filePath(QStringLiteral("ailleurs"));
        QVERIFY(QDir().mkpath(place));
        const QString destination = QDir(place).filePath(QStringLiteral("Famille.FBK"));
        qint64 last = 0;
        const QString problem =
            provencopy::copy(source, destination, sha256(bytes).toUpper(), [&](qint64 done) {
                QVERIFY(done > last && done <= size);
                last = done;
            });
        QCOMPARE(problem, QString());
        QCOMPARE(readFile(destination), bytes);
        QCOMPARE(filesIn(place), QStringList{QStringLiteral("Famille.FBK")});
        // The progress said is what was read back: all of it at the end.
        if (size > 0)
            QCOMPARE(last, size);
        QCOMPARE(filehash::sha256Of(destination), sha256(bytes));
    }

    // The record says other bytes: nothing under the copy's name, the older copy as it was,
    // nothing left under a temporary name.
    void differentBytesRefused() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray bytes = randomBytes(12 * Mega + 5);
        const QString source = home.filePath(QStringLiteral("Famille.FBK"));
        writeFile(source, bytes);
        const QString destination = home.filePath(QStringLiteral("Famille-copie.FBK"));
        writeFile(destination, "la copie d'avant");
        QByteArray other = bytes;
        other[other.size() - 1] = char(other.at(other.size() - 1) ^ 1);
        const QString problem = provencopy::copy(source, destination, sha256(other));
        QVERIFY2(problem.contains(QStringLiteral("n'est pas identique à la sauvegarde")),
                 qPrintable(problem));
        QCOMPARE(readFile(destination), QByteArray("la copie d'avant"));
        QCOMPARE(filesIn(home.path()),
                 (QStringList{QStringLiteral("Famille-copie.FBK"), QStringLiteral("Famille.FBK")}));
    }
};

QTEST_GUILESS_MAIN(TestProvenCopy)
#include "test_provencopy.moc"
