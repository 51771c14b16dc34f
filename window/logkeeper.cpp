/*
 * Keeps log lines in a temporary file, with their count and the last line in memory. Lines are
 * only appended, so the write position is also the length of the log, which tail() relies on. An
 * open file is the sign that the log is complete.
 */
#include "window/logkeeper.h"

#include <QIODevice>

LogKeeper::LogKeeper() {
    // Without a folder the file stays closed, and add() and tail() then do nothing.
    if (!m_folder.isValid())
        return;
    m_file.setFileName(m_folder.filePath(QStringLiteral("journal.txt")));
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void LogKeeper::restart() {
    m_lines = 0;
    m_lastLine.clear();
    if (isValid())
        m_file.resize(0);
    m_file.seek(0);
}

void LogKeeper::add(const QStringList& lines) {
    if (!isValid() || lines.isEmpty())
        return;
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    bytes.append('\n');
    if (m_file.write(bytes) == bytes.size()) {
        // Counts list entries, not line feeds: an entry holding a line feed would still count as
        // one.
        m_lines += lines.size();
        m_lastLine = lines.last();
    } else
        m_file.close(); // a file that misses lines would save a wrong log: keep none
}

QString LogKeeper::tail(qint64 maxBytes) {
    // Pending writes must reach the disk first, because a second file object reads them; it also
    // leaves the write position untouched.
    if (!isValid() || !m_file.flush())
        return QString();
    const qint64 end = m_file.pos();
    const bool whole = maxBytes < 0 || maxBytes >= end;
    QFile source(m_file.fileName());
    if (!source.open(QIODevice::ReadOnly) || !source.seek(whole ? 0 : end - maxBytes))
        return QString();
    QByteArray bytes = source.read(whole ? end : maxBytes);
    // A cut line, or a character cut in two, is left out.
    if (!whole)
        bytes.remove(0, bytes.indexOf('\n') + 1);
    return QString::fromUtf8(bytes);
}
