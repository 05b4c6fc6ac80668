#include "app/SessionEnd.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPair[2] = {-1, -1}; // [0] written by the handler, [1] read by the notifier
// The first ending signal, once one came.
volatile sig_atomic_t firstSignal = 0;

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

// The exit sequence has had its grace time: the first signal ends the program as it would
// have without a handler. Async-signal-safe calls only.
void forceEnd(int) {
    setHandler(SIG_DFL);
    ::raise(firstSignal);
}

// Async-signal-safe calls only. A session's end sends several signals back to back (systemd:
// SIGTERM, SIGCONT, SIGHUP; `timeout` to the whole group): the later ones must not cut the
// exit sequence short, so each is passed on and the program ignores it, and only the grace
// time after the first ends the program by force.
void onEndingSignal(int number) {
    const int savedErrno = errno;
    if (firstSignal == 0) {
        firstSignal = number;
        struct sigaction alarmAction {};
        alarmAction.sa_handler = forceEnd;
        sigemptyset(&alarmAction.sa_mask);
        ::sigaction(SIGALRM, &alarmAction, nullptr);
        ::alarm(SessionEnd::graceSeconds);
    }
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0) return;
    notifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignal);
    setHandler(onEndingSignal);
}

SessionEnd::~SessionEnd() {
    // The program is ending; once a session's end began it, its later signals stay ignored
    // until the process is gone (the grace time still applies).
    setHandler(firstSignal != 0 ? SIG_IGN : SIG_DFL);
    delete notifier;
    for (int& end : signalPair) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void SessionEnd::readSignal() {
    char byte = 0;
    if (::read(signalPair[1], &byte, 1) != 1) return;
    Q_EMIT ending(static_cast<unsigned char>(byte));
}
