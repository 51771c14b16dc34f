#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The whole log since it was last cleared, in a file of a private temporary folder (readable by
// this user only, removed with the keeper): the window shows only the newest lines, a saved
// log holds them all. The log never holds a password, so neither does this file.
class LogKeeper {
public:
    LogKeeper();

    // False when no temporary file could be made: nothing is kept then.
    bool isValid() const { return m_file.isOpen(); }

    // The log was cleared: start again with nothing.
    void restart();
    void add(const QStringList& lines);
    qsizetype lineCount() const { return m_lines; }

    const QString& lastLine() const { return m_lastLine; }

    // Every kept line, each followed by a line feed; empty when the file cannot be read.
    QString text() { return tail(-1); }
    // The last bytes kept (at most maxBytes from a line start; all of them for -1), decoded.
    QString tail(qint64 maxBytes);

private:
    QTemporaryDir m_folder;
    QFile m_file;
    qsizetype m_lines = 0;
    QString m_lastLine;
};
