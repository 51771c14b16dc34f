#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>
#include <utility>

// Receives one line for the log.
using LogLineProc = std::function<void(const QString& line)>;

// Receives several lines for the log at once, oldest first.
using LogLinesProc = std::function<void(const QStringList& lines)>;

// Where the lines for the log go. Any receiver takes them one at a time; a receiver that can
// also take a batch at once (a log window, for which one insertion of many lines costs far
// less than many insertions of one) gets the lines that arrive together as one batch.
class LogSink {
public:
    template <typename LineProc, std::enable_if_t<!std::is_same_v<std::decay_t<LineProc>, LogSink> &&
                                                      std::is_invocable_v<const LineProc&, const QString&>,
                                                  int> = 0>
    LogSink(LineProc line) : m_line(std::move(line)) {}

    LogSink(LogLineProc line, LogLinesProc lines) : m_line(std::move(line)), m_lines(std::move(lines)) {}

    void operator()(const QString& line) const { m_line(line); }

    void lines(const QStringList& lines) const {
        if (m_lines) {
            m_lines(lines);
            return;
        }
        for (const QString& line : lines)
            m_line(line);
    }

    // The same receiver, each line rewritten by change first.
    LogSink mapped(const std::function<QString(const QString&)>& change) const {
        const LogSink inner = *this;
        LogLinesProc lines;
        if (m_lines) {
            lines = [inner, change](const QStringList& batch) {
                QStringList changed;
                changed.reserve(batch.size());
                for (const QString& line : batch)
                    changed.append(change(line));
                inner.lines(changed);
            };
        }
        return LogSink([inner, change](const QString& line) { inner(change(line)); }, std::move(lines));
    }

private:
    LogLineProc m_line;
    LogLinesProc m_lines;
};
