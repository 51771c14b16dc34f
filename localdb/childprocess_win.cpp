#include "localdb/childprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include <windows.h>

namespace {

// One job for every child of this program. Its handle is never closed by the program: the
// system closes it when the program ends, even when it is killed, and then ends every process
// in the job.
HANDLE childrenJob() {
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

} // namespace

void PrepareChild(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}

void AdoptStartedChild(QProcess& process) {
    const HANDLE job = childrenJob();
    if (!job)
        return;
    HANDLE child =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process.processId()));
    if (!child)
        return;
    // Fails only when the child has already ended, or sits in a job that allows no other:
    // it then runs as before.
    AssignProcessToJobObject(job, child);
    CloseHandle(child);
}

void UseUtf8Locale(QProcessEnvironment&) {}

// A console tool writes in the system's code page.
QString DecodeChildText(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

// A program that crashes on Windows ends with the exception's code as its exit status
// (0xC0000005 for an access violation): an NTSTATUS of error severity, which reads as a
// negative number. Qt itself reports a crash only for a process it killed.
bool ChildCrashed(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit ||
           static_cast<quint32>(process.exitCode()) >= 0xC0000000u;
}
