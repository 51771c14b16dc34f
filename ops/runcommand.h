#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class StopRequest;

// Receives one line for the log.
using LogLineProc = std::function<void(const QString& line)>;

// Runs a program (gbak) as a hidden child process and hands everything it writes, on its
// output and error streams together, to log one line at a time while it runs.
//
// The child is started from program and arguments, never through a shell. commandLine is
// what the log shows of the command; every occurrence of password in it is masked.
// The child reads the null device, so a tool that asks a question gets end-of-file and
// stops instead of waiting for an answer that never comes.
//
// Answers true when the child ran and ended with status 0; false when it could not be
// started, crashed, or ended with a status above 0 (after all its output has been logged).
// When stop is raised while it runs, the child is ended and the answer is false.
bool RunCommand(const QString& program, const QStringList& arguments, const QString& commandLine,
                const QString& password, const LogLineProc& log, const StopRequest* stop = nullptr);

// commandLine with every occurrence of password replaced by a fixed run of asterisks.
QString MaskPassword(const QString& commandLine, const QString& password);
