#include "ops/filehash.h"

#include "ops/meanwhile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>

#include <memory>

#ifdef GARDEBASE_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace filehash {

#ifdef GARDEBASE_HAVE_LIBCRYPTO
// libcrypto uses the processor's SHA instructions where it has them: several times faster than
// Qt's own hash, which is slower than sha256sum.
struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    bool good = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
};

void Sha256::add(const char* bytes, qint64 size) {
    if (m_state->good)
        m_state->good = EVP_DigestUpdate(m_state->context.get(), bytes, size_t(size)) == 1;
}

QString Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_state->good || EVP_DigestFinal_ex(m_state->context.get(), digest, &length) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
#else
struct Sha256::State {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

void Sha256::add(const char* bytes, qint64 size) {
    m_state->hash.addData(QByteArrayView(bytes, size));
}

QString Sha256::hex() {
    return QString::fromLatin1(m_state->hash.result().toHex());
}
#endif

Sha256::Sha256() : m_state(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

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
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // A piece at a time: a backup may be larger than the memory.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    Sha256 hash;
    qint64 read = 0;
    while (!stopAsked() && (read = file.read(piece.data(), piece.size())) > 0)
        hash.add(piece.constData(), read);
    if (stopAsked()) {
        if (problem)
            *problem = QStringLiteral("lecture de %1 interrompue").arg(path);
        return QString();
    }
    const QString hex = read < 0 ? QString() : hash.hex();
    return hex.isEmpty() ? unreadable() : hex;
}

QString sha256Meanwhile(const QString& path, QString* problem) {
    QString sha256;
    QString why;
    meanwhile::run([&] { sha256 = sha256Of(path, &why); });
    if (problem)
        *problem = why;
    return sha256;
}

} // namespace filehash
