// The proven copy itself, on this machine's own disk: the copy is read back while it is being
// written, so sizes around the pieces and the device's blocks are copied whole; a copy whose
// read back differs from the SHA-256 it must have is never put under its name. And the hash of
// a new backup taken while it is written.
#include "ops/filehash.h"
#include "ops/followinghash.h"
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
    // A file hashed while it is written: most of it before its writer is done, and the hash is
    // the whole file's. Whatever makes the file under the name another one gives no hash.
    void followingHash_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("hashed");
        QTest::newRow("written in pieces") << "nothing" << true;
        QTest::newRow("never written") << "never" << false;
        QTest::newRow("replaced by another file") << "replaced" << false;
        QTest::newRow("cut short") << "cut" << false;
    }
    void followingHash() {
#ifdef Q_OS_WIN
        QSKIP("not followed on Windows");
#endif
        QFETCH(QString, meanwhile);
        QFETCH(bool, hashed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("famille.fbk"));
        const QByteArray bytes = randomBytes(9 * Mega + 123);
        FollowingHash following(path);
        if (meanwhile != QLatin1String("never")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each piece once the one before it is hashed, but for the last megabyte written,
            // which is never read before the writer is done: a write under way may not be whole.
            for (qint64 written = 0; written < bytes.size();) {
                const qint64 piece =
                    std::min<qint64>(written == 0 ? Mega / 4 : 2 * Mega, bytes.size() - written);
                QCOMPARE(file.write(bytes.constData() + written, piece), piece);
                QVERIFY(file.flush());
                written += piece;
                QTRY_VERIFY(following.bytesHashed() >= written - Mega);
                QTest::qWait(50);
                QVERIFY(following.bytesHashed() <= std::max<qint64>(0, written - Mega));
            }
            file.close();
        }
        if (meanwhile == QLatin1String("replaced")) {
            QVERIFY(QFile::remove(path));
            writeFile(path, bytes.left(bytes.size() - 1) + 'x');
        } else if (meanwhile == QLatin1String("cut")) {
            QFile file(path);
            QVERIFY(file.resize(bytes.size() / 2));
        }
        const QString hex = following.finish();
        QCOMPARE(!hex.isEmpty(), hashed);
        if (hashed)
            QCOMPARE(hex, sha256(bytes));
    }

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
