#include "ops/filehash.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <memory>

#ifdef GARDEBASE_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace filehash {

QString sha256Of(const QString& path, QString* problem) {
    QFile file(path);
    const auto unreadable = [&] {
        if (problem)
            *problem = QStringLiteral("impossible de lire %1 : %2").arg(path, file.errorString());
        return QString();
    };
    // Asked between two pieces: a thread that reads a large backup for a window gives up as
    // soon as the window no longer wants the answer.
    const auto stopAsked = [] { return QThread::currentThread()->isInterruptionRequested(); };
    const auto stopped = [&] {
        if (problem)
            *problem = QStringLiteral("lecture de %1 interrompue").arg(path);
        return QString();
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // A piece at a time: a backup may be larger than the memory.
    QByteArray piece(1 << 20, Qt::Uninitialized);
#ifdef GARDEBASE_HAVE_LIBCRYPTO
    // libcrypto uses the processor's SHA instructions where it has them: several times faster
    // than Qt's own hash, which is slower than sha256sum.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1)
        return unreadable();
    qint64 read = 0;
    while (!stopAsked() && (read = file.read(piece.data(), piece.size())) > 0)
        EVP_DigestUpdate(hash.get(), piece.constData(), size_t(read));
    if (stopAsked())
        return stopped();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (read < 0 || EVP_DigestFinal_ex(hash.get(), digest, &length) != 1)
        return unreadable();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
#else
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 read = 0;
    while (!stopAsked() && (read = file.read(piece.data(), piece.size())) > 0)
        hash.addData(QByteArrayView(piece.constData(), read));
    if (stopAsked())
        return stopped();
    if (read < 0)
        return unreadable();
    return QString::fromLatin1(hash.result().toHex());
#endif
}

QString sha256Meanwhile(const QString& path, QString* problem) {
    QString sha256;
    QString why;
    std::unique_ptr<QThread> thread(QThread::create([&] { sha256 = sha256Of(path, &why); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    if (problem)
        *problem = why;
    return sha256;
}

} // namespace filehash
