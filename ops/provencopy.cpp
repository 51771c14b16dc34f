#include "ops/provencopy.h"

#include "ops/filehash.h"
#include "platform/devicesync.h"
#include "platform/filesystempath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>

namespace provencopy {

namespace {

constexpr qint64 PieceSize = 1024 * 1024;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a write into folder failed, in French for what the user can act on.
QString writeFailure(const QString& folder, const QFile& file, qint64 stillToWrite) {
    const QStorageInfo place(folder);
    if (place.isValid() && place.isReadOnly())
        return QStringLiteral("l'emplacement %1 est en lecture seule").arg(shown(folder));
    if (place.isValid() && place.bytesAvailable() < stillToWrite)
        return QStringLiteral("plus assez de place dans %1 (%2 Mo libres)")
            .arg(shown(folder))
            .arg(place.bytesAvailable() / (1024 * 1024));
    return QStringLiteral("écriture impossible dans %1 (%2)").arg(shown(folder), file.errorString());
}

} // namespace

QString temporaryPrefix(const QString& destination) {
    const QFileInfo final(destination);
    return QDir(final.absolutePath())
        .filePath(QLatin1Char('.') + final.fileName() + QStringLiteral(".copie-en-cours-"));
}

QString vanishedReason(const QString& folder) {
    return QStringLiteral("la copie n'est plus dans %1 : le disque a-t-il été retiré pendant la copie ?")
        .arg(shown(folder));
}

void removeLeftovers(const QString& destination) {
    const QFileInfo prefix(temporaryPrefix(destination));
    const QFileInfoList leftovers =
        QDir(prefix.absolutePath())
            .entryInfoList({prefix.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& leftover : leftovers) {
        if (leftover.fileName().startsWith(prefix.fileName()))
            QFile::remove(leftover.filePath());
    }
}

QString copy(const QString& source, const QString& destination, const QString& sha256,
             const std::function<void(qint64)>& progress) {
    const QString folder = QFileInfo(destination).absolutePath();
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("impossible de lire %1 (%2)").arg(shown(source), input.errorString());
    const qint64 total = input.size();
    // The helper is never two at once on one backup: the backup's writer lock is held meanwhile.
    removeLeftovers(destination);
    const QString temporary =
        temporaryPrefix(destination) + QString::number(QRandomGenerator::global()->generate(), 36);
    QFile output(temporary);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return writeFailure(folder, output, total);
    // From here on, any way out takes the temporary file away.
    const auto failed = [&](const QString& why) {
        output.close();
        QFile::remove(temporary);
        return why;
    };
    QByteArray piece;
    qint64 written = 0;
    for (;;) {
        piece = input.read(PieceSize);
        if (piece.isEmpty())
            break;
        if (output.write(piece) != piece.size())
            return failed(writeFailure(folder, output, total - written));
        written += piece.size();
        if (progress)
            progress(written);
    }
    if (input.error() != QFileDevice::NoError || written != total)
        return failed(
            QStringLiteral("lecture de %1 interrompue (%2)").arg(shown(source), input.errorString()));
    if (!platform::flushToDevice(output))
        return failed(writeFailure(folder, output, 0));
    platform::forgetCachedPages(output);
    output.close();
    // Read back from the device: what is there is what will be restored one day.
    QString problem;
    const QString copied = filehash::sha256Of(temporary, &problem);
    if (!problem.isEmpty())
        return failed(QFileInfo::exists(temporary) ? problem : vanishedReason(folder));
    if (copied != sha256.toLower())
        return failed(
            QStringLiteral("la copie relue dans %1 n'est pas identique à la sauvegarde").arg(shown(folder)));
    // The copy keeps the backup's date, which names it when it becomes a dated copy there.
    std::error_code error;
    std::filesystem::last_write_time(
        platform::filesystemPath(temporary),
        std::filesystem::last_write_time(platform::filesystemPath(source), error), error);
    error.clear();
    std::filesystem::rename(platform::filesystemPath(temporary), platform::filesystemPath(destination),
                            error);
    // A disk pulled out once the copy was read back takes it away before it gets its name.
    if (error && !QFileInfo::exists(temporary))
        return failed(vanishedReason(folder));
    if (error)
        return failed(QStringLiteral("impossible de nommer la copie %1 (%2)")
                          .arg(shown(destination), QString::fromLocal8Bit(error.message().c_str())));
    platform::flushFolder(folder);
    return QString();
}

} // namespace provencopy
