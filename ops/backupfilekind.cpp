#include "ops/backupfilekind.h"

#include "localdb/backupheader.h"

#include <QFile>
#include <QFileInfo>

namespace backupfilekind {

namespace {

// A Firebird database starts with its header page: the page type 1, then at byte 16 the page
// size (a power of two from 1 KB to 64 KB) and at byte 18 the on-disk structure version, whose
// high bit marks Firebird's own formats. Both numbers are little-endian on every platform the
// engine writes here.
bool isDatabaseHeader(const QByteArray& head) {
    if (head.size() < 20 || head[0] != 1)
        return false;
    const auto word = [&](int at) { return quint16(quint8(head[at]) | quint8(head[at + 1]) << 8); };
    const quint16 pageSize = word(16);
    const quint16 version = word(18);
    const bool pageSizeValid = pageSize >= 1024 && (pageSize & (pageSize - 1)) == 0;
    return pageSizeValid && (version & 0x8000) != 0;
}

} // namespace

Kind kindOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return Kind::Folder;
    if (!info.exists())
        return Kind::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unreadable;
    const QByteArray head = file.read(20);
    if (head.isEmpty())
        return file.size() == 0 ? Kind::Empty : Kind::Unreadable;
    if (backupheader::isGbakBackupFile(path))
        return Kind::Backup;
    if (isDatabaseHeader(head))
        return Kind::Database;
    return Kind::Other;
}

} // namespace backupfilekind
