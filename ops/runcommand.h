#pragma once

#include "ops/logsink.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class StopRequest;

// Runs a program (gbak) as a hidden child process and hands everything it writes, on its
// output and error streams together, to log while it runs. Lines end at
// each line feed; a carriage return stays in its line; a last line without a line feed is
// handed over once the child has ended.
//
// The child is started from program and arguments, never through a shell. commandLine is
// what the log shows of the command; every occurrence of password in it is masked.
// environment holds variables the child gets on top of this program's own (gbak reads the
// password from there: other users can read a command line, not an environment).
// The child reads the null device, so a tool that asks a question gets end-of-file and
// stops instead of waiting for an answer that never comes. It does not outlive this program.
//
// The window stays answering while the child runs: the call waits in an event loop of its
// own, and hands the lines over in batches, a few times a second at most, when the child
// writes faster than that.
//
// stop, when given and raised while the child runs, ends the child (asked to end, then killed
// after a short grace if it does not), logs what it wrote until then, and answers false with
// *stopped set to true. *stopped is false in every other case; the caller logs the user's stop.
//
// Answers true when the child ran and ended with status 0; false when it could not be
// started (only the command line is then logged), crashed, was stopped, or ended with a
// status above 0 (after all its output has been logged).
bool RunCommand(const QString& program, const QStringList& arguments, const QString& commandLine,
                const QString& password, const LogSink& log,
                const QProcessEnvironment& environment = QProcessEnvironment(),
                const StopRequest* stop = nullptr, bool* stopped = nullptr);

// commandLine with every occurrence of password replaced by a fixed run of asterisks.
QString MaskPassword(const QString& commandLine, const QString& password);
