#include "ops/backupreplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

// A name of our own beside the backup, free at the time of asking. The file is not kept:
// the tool creates it with the permissions it would give the backup.
QString freeNameBeside(const QString& backupFile) {
    const QFileInfo info(backupFile);
    QTemporaryFile probe(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                         QStringLiteral(".XXXXXX.tmp"));
    probe.setAutoRemove(false);
    if (!probe.open())
        return QString();
    const QString name = probe.fileName();
    probe.close();
    QFile::remove(name);
    return QDir::toNativeSeparators(name);
}

} // namespace

BackupReplacement::BackupReplacement(const QString& backupFile) : m_target(backupFile) {
    const QFileInfo info(backupFile);
    if (!backupFile.isEmpty() && info.absoluteDir().exists() && !info.isDir())
        m_temporary = freeNameBeside(backupFile);
}

BackupReplacement::~BackupReplacement() {
    discard();
}

bool BackupReplacement::commit() {
    if (m_temporary.isEmpty())
        return true;
    if (!QFileInfo(m_temporary).isFile()) {
        m_temporary.clear();
        return false;
    }
    // Replaces an existing backup atomically (rename(2), MoveFileEx with REPLACE_EXISTING).
    std::error_code error;
    std::filesystem::rename(nativePath(m_temporary), nativePath(m_target), error);
    if (error) {
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

void BackupReplacement::discard() {
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}
