#include "ops/runcommand.h"

#include "ops/failurereason.h"

#include "localdb/childprocess.h"
#include "localdb/stoprequest.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <utility>

namespace {

const QString PasswordMask = QStringLiteral("********");

// Lines that arrive faster than this are handed to the log together: a tool that writes
// thousands of lines would otherwise spend its time redrawing the window once per line.
constexpr int BatchIntervalMs = 200;

// A child asked to end gets this long before it is killed.
constexpr int StopGraceMs = 1000;

// Cuts the child's output into lines at each line feed. A carriage return stays in its line,
// so "x\r\n" gives "x\r". Bytes are decoded one complete line at a time, so a character
// split between two reads is never damaged. Complete lines wait in a batch until flush.
class LineSplitter {
public:
    void take(const QByteArray& bytes) {
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                break;
            m_line.append(bytes.constData() + start, end - start);
            m_batch.append(DecodeChildText(m_line));
            m_line.clear();
            start = end + 1;
        }
        m_line.append(bytes.constData() + start, bytes.size() - start);
    }

    bool hasBatch() const { return !m_batch.isEmpty(); }

    // A log that lets events in while it takes a batch could bring the next lines here
    // before this batch is done; those wait, so the order stays the child's.
    void flush(const LogSink& log) {
        if (m_flushing)
            return;
        m_flushing = true;
        while (!m_batch.isEmpty())
            log.lines(std::exchange(m_batch, {}));
        m_flushing = false;
    }

    // The last line, when the child ended without a line feed.
    void finish(const LogSink& log) {
        flush(log);
        if (!m_line.isEmpty())
            log(DecodeChildText(m_line));
        m_line.clear();
    }

private:
    QByteArray m_line;
    QStringList m_batch;
    bool m_flushing = false;
};

} // namespace

QString MaskPassword(const QString& commandLine, const QString& password) {
    // An empty password would otherwise put asterisks between every character.
    if (password.isEmpty())
        return commandLine;
    QString masked = commandLine;
    return masked.replace(password, PasswordMask);
}

bool RunCommand(const QString& program, const QStringList& arguments, const QString& commandLine,
                const QString& password, const LogSink& log, const QProcessEnvironment& environment,
                const StopRequest* stop, bool* stopped) {
    if (stopped)
        *stopped = false;
    log(FormatArgs(u_restorestrings::rb_execute_command, {MaskPassword(commandLine, password)}));
    QCoreApplication::processEvents();
    if (stop && stop->raised()) {
        if (stopped)
            *stopped = true;
        return false;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        childEnvironment.insert(name, environment.value(name));
    UseUtf8Locale(childEnvironment);
    process.setProcessEnvironment(childEnvironment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // gbak asks on its standard input for the next volume when a backup is truncated or a
    // write fails; from a pipe nobody writes it would wait forever, the null device ends it.
    process.setStandardInputFile(QProcess::nullDevice());
    PrepareChild(process);

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;
    AdoptStartedChild(process);

    // The child is followed through the process's own signals in a loop of this call's own:
    // the window's events (input, painting, accessibility requests) are served as they come,
    // whatever the child does.
    QEventLoop loop;
    LineSplitter lines;
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    QTimer flushTimer;
    flushTimer.setSingleShot(true);
    const auto flush = [&] {
        flushTimer.stop();
        lines.flush(log);
        sinceFlush.restart();
    };
    QObject::connect(&flushTimer, &QTimer::timeout, flush);
    QObject::connect(&process, &QProcess::readyRead, [&] {
        lines.take(process.readAll());
        if (!lines.hasBatch() || flushTimer.isActive())
            return;
        // A line after a quiet stretch shows at once; a stream of lines waits for the next batch.
        if (sinceFlush.elapsed() >= BatchIntervalMs)
            flush();
        else
            flushTimer.start(BatchIntervalMs - static_cast<int>(sinceFlush.elapsed()));
    });

    bool stopping = false;
    QTimer killTimer;
    killTimer.setSingleShot(true);
    QObject::connect(&killTimer, &QTimer::timeout, &process, &QProcess::kill);
    const auto endChild = [&] {
        if (stopping || process.state() == QProcess::NotRunning)
            return;
        stopping = true;
        process.terminate();
        killTimer.start(StopGraceMs);
    };
    if (stop)
        QObject::connect(stop, &StopRequest::raisedNow, &loop, endChild);

    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    killTimer.stop();

    // Whatever is still in the pipe once the child has ended.
    lines.take(process.readAll());
    lines.finish(log);

    if (stopping) {
        if (stopped)
            *stopped = true;
        return false;
    }
    if (process.error() == QProcess::ReadError)
        return false;
    // A crashed child did not succeed, whatever its exit status reads as.
    if (ChildCrashed(process)) {
        // Its last line is only where it was: the log says that it did not end by itself.
        log(failurereason::toolStoppedLine(program));
        return false;
    }
    return static_cast<qint32>(process.exitCode()) <= 0;
}
