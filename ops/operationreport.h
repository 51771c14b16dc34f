#pragma once

#include "ops/logsink.h"

#include <QString>

class ServiceFrontEnd;
class StopRequest;

// How one backup or restore ended, as every front end reports it.
struct OperationResult {
    enum class Status {
        Succeeded,
        Failed,
        Stopped,   // by the user (or the session's request to end): nothing replaced
        Cancelled, // by the user's answer once under way, before anything was done
        Declined,  // the user said no to the first question: nothing happened, nothing recorded
    };
    Status status = Status::Failed;
    // False when the operation was refused before it began (a refusal, a question nobody could
    // answer): the window then shows only its message, its log stays as it was.
    bool begun = false;
    // Why it failed, in French for the causes a user can act on; empty otherwise.
    QString reason;
    // The operation's last line (see outcomeline); empty when stopped or declined.
    QString outcomeLine;
    // A backup asked only if the database changed found it as the last verified backup holds it:
    // it succeeded without making anything.
    bool unchanged = false;

    bool succeeded() const { return status == Status::Succeeded; }
};

// What a backup or restore job tells the one who started it, and asks of them. The job runs
// the whole sequence and never opens a window: the window shows what it reports and asks the
// user its questions; the command line prints it and answers from its options.
class OperationReport {
public:
    enum class Answer { Yes, No, NobodyToAsk };
    struct Question {
        enum class Kind {
            Backup,              // a backup, maybe with a warning about the file it replaces
            Restore,             // a restore into a new database
            RestoreSettingAside, // a restore onto a database that exists, moved aside first
        };
        Kind kind;
        QString text;
        // Said apart, before the question; a front end starts on "Non" when there is one.
        QString warning;
    };

    virtual ~OperationReport() = default;

    // The program's own lines: what it does, and how it ended.
    virtual void line(const QString& text) = 0;
    // The tools' lines (gbak, the services): what they do, in their words.
    virtual LogSink toolLog() = 0;
    // An error the user must see (the window shows it in a message window).
    virtual void error(const QString& text) = 0;
    virtual Answer ask(const Question& question) = 0;

    // The operation begins, once its questions are answered: the window locks and clears its
    // log. The stop request is asked for after this.
    virtual void begins() {}
    // It is over; its last line has been reported.
    virtual void ends(const OperationResult&) {}

    // The user's request to stop the operation; none when nobody can stop it.
    virtual StopRequest* stopRequest() { return nullptr; }
    // Who sees the local services at work; none: they run without a window and their lines go
    // to toolLog(), their errors to error().
    virtual ServiceFrontEnd* services() { return nullptr; }
    // Milliseconds the user has spent so far answering the program's questions and messages:
    // the duration recorded leaves them out.
    virtual qint64 answeringMs() const { return 0; }

    // Progress. The backup copies this many tables (counted beforehand).
    virtual void expectTables(int) {}
    // The backup is being written beside `backupFile` under a temporary name, from `database`.
    virtual void followWrittenBackup(const QString& /*backupFile*/, const QString& /*database*/) {}
    // The new backup is restored as a test, its tables out of `tables` (0: not known); its
    // restore's lines come as progress only.
    virtual void verificationBegins(int /*tables*/) {}
    virtual void progressLine(const QString&) {}
    // Bytes of the backup read so far by a restore, out of total.
    virtual void bytesRead(qint64 /*done*/, qint64 /*total*/) {}
};
