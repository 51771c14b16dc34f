#include "localdb/childprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

void PrepareChild(QProcess& process) {
#if defined(__linux__)
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent died before the request was in place: nobody would send the signal.
        if (getppid() != parent)
            _exit(127);
    });
#else
    Q_UNUSED(process);
#endif
}

void AdoptStartedChild(QProcess&) {}

void UseUtf8Locale(QProcessEnvironment& environment) {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return;
    // LC_ALL wins over LANG and every LC_ variable the session may have set.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
}

// The child writes UTF-8: the session's own locale, or the one given above.
QString DecodeChildText(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// Killed by a signal (a segmentation fault, an abort): it has no exit status of its own.
bool ChildCrashed(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit;
}
