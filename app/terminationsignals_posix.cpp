#include "app/terminationsignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT};

// How often the watch looks whether the client library has taken the signals.
constexpr int WatchIntervalMs = 250;

// The handler's only way out: one byte into a socket that the event loop watches (a handler
// may call almost nothing else).
int g_wakeUp[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Full socket: a request is already waiting, this one adds nothing.
    (void)!::write(g_wakeUp[1], &byte, 1);
}

void install(int number) {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

bool installedNow(int number) {
    struct sigaction current = {};
    sigaction(number, nullptr, &current);
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == onSignal;
}

sigset_t handledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : Handled)
        sigaddset(&set, number);
    return set;
}

} // namespace

// The one thread that takes the requests once the others block them.
struct TerminationSignals::Receiver {
    std::atomic_bool ending = false;
    std::thread thread;

    Receiver() {
        thread = std::thread([this] {
            const sigset_t set = handledSet();
            for (;;) {
                int number = 0;
                if (sigwait(&set, &number) != 0)
                    continue;
                if (ending)
                    return;
                onSignal(number);
            }
        });
    }
    ~Receiver() {
        ending = true;
        pthread_kill(thread.native_handle(), SIGTERM);
        thread.join();
    }
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_wakeUp) != 0)
        return;
    ::fcntl(g_wakeUp[1], F_SETFL, ::fcntl(g_wakeUp[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_wakeUp[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        (void)!::read(g_wakeUp[0], bytes, sizeof bytes);
        emit requested();
    });
    for (const int number : Handled)
        install(number);

    m_watch = new QTimer(this);
    m_watch->setInterval(WatchIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &TerminationSignals::reclaim);
    m_watch->start();
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    if (m_receiver) {
        delete m_receiver;
        const sigset_t set = handledSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
    for (const int number : Handled) {
        if (installedNow(number))
            std::signal(number, SIG_DFL);
    }
    delete m_notifier;
    ::close(g_wakeUp[0]);
    ::close(g_wakeUp[1]);
    g_wakeUp[0] = g_wakeUp[1] = -1;
}

void TerminationSignals::reclaim() {
    if (!m_notifier)
        return;
    bool taken = false;
    for (const int number : Handled) {
        if (!installedNow(number)) {
            install(number);
            taken = true;
        }
    }
    if (taken)
        m_watch->stop();
}

void TerminationSignals::keepFromOtherThreads() {
    if (!m_notifier || m_receiver)
        return;
    // Blocked here, and so in every thread started from now on; the receiver waits for them.
    const sigset_t set = handledSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_receiver = new Receiver;
}
