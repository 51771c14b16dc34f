#include "ops/runcommand.h"

#include "dialogs/formatargs.h"
#include "ops/childprocess.h"
#include "ops/localdb/stoprequest.h"
#include "resources/u_restorestrings.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

const QString PasswordMask = QStringLiteral("********");

// At most this many bytes are taken from the child at a time.
constexpr qint64 ChunkSize = 2048;

// While the child is silent, the window is given a chance to repaint this often.
constexpr int SilenceSliceMs = 100;

// Cuts the child's output into lines at each line feed. A carriage return stays in its line,
// so "x\r\n" gives "x\r". Bytes are decoded one complete line at a time, so a character
// split between two reads is never damaged.
class LineSplitter {
public:
    explicit LineSplitter(const LogLineProc& log) : m_log(log) {}

    void take(const QByteArray& bytes) {
        for (const char byte : bytes) {
            if (byte == '\n') {
                m_log(QString::fromLocal8Bit(m_line));
                m_line.clear();
                QCoreApplication::processEvents();
            } else {
                m_line.append(byte);
            }
        }
    }

    // The last line, when the child ended without a line feed.
    void finish() {
        if (!m_line.isEmpty())
            m_log(QString::fromLocal8Bit(m_line));
        m_line.clear();
    }

private:
    const LogLineProc& m_log;
    QByteArray m_line;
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
                const QString& password, const LogLineProc& log, const StopRequest* stop) {
    log(FormatArgs(u_restorestrings::rb_execute_command, {MaskPassword(commandLine, password)}));
    QCoreApplication::processEvents();

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // gbak asks on its standard input for the next volume when a backup is truncated or a
    // write fails; from a pipe nobody writes it would wait forever, the null device ends it.
    process.setStandardInputFile(QProcess::nullDevice());
    HideChildWindow(process);

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;

    LineSplitter lines(log);
    for (;;) {
        if (stop && stop->raised()) {
            // Only this child, by its process: what it wrote so far is of no use.
            process.kill();
            process.waitForFinished(-1);
            return false;
        }
        const QByteArray chunk = process.read(ChunkSize);
        if (!chunk.isEmpty()) {
            lines.take(chunk);
            continue;
        }
        // Nothing buffered: once the child has ended, its output has been drained.
        if (process.state() == QProcess::NotRunning)
            break;
        // Wait in short slices rather than in one blocking read, so that a long silent
        // stretch (a big table being copied) does not freeze the window.
        process.waitForReadyRead(SilenceSliceMs);
        QCoreApplication::processEvents();
    }
    lines.finish();

    if (process.error() == QProcess::ReadError)
        return false;
    // A crashed child did not succeed, whatever its exit status reads as.
    if (ChildCrashed(process))
        return false;
    return static_cast<qint32>(process.exitCode()) <= 0;
}
