#include "ops/backupreplacement.h"

#include "localdb/backupheader.h"
#include "localdb/restoretarget.h"
#include "resources/u_restorestrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A name of our own beside the backup, once a file of that name could be created there. The
// file is not kept: the tool creates it with the permissions it would give the backup.
QString freeNameBeside(const QString& backupFile) {
    const QString name = restoretarget::temporaryNameBeside(QDir::toNativeSeparators(backupFile));
    QFile probe(name);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    probe.close();
    probe.remove();
    return name;
}

} // namespace

BackupReplacement::BackupReplacement(const QString& backupFile) : m_target(backupFile) {
    const QFileInfo info(backupFile);
    if (!backupFile.isEmpty() && info.absoluteDir().exists() && !info.isDir()) {
        m_temporary = freeNameBeside(info.absoluteFilePath());
        m_refused = m_temporary.isEmpty();
    }
}

BackupReplacement::~BackupReplacement() {
    discard();
}

bool BackupReplacement::commit() {
    if (m_temporary.isEmpty())
        return !m_refused;
    if (!backupheader::isGbakBackupFile(m_temporary)) {
        m_problem = u_restorestrings::rb_backup_not_complete;
        discard();
        return false;
    }
    // Replaces an existing backup atomically (rename(2), MoveFileEx with REPLACE_EXISTING).
    m_problem = restoretarget::putBackupInPlace(m_temporary, m_target);
    if (!m_problem.isEmpty()) {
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
