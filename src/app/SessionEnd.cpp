#include "app/SessionEnd.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPair[2] = {-1, -1}; // [0] written by the handler, [1] read by the notifier

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

// Async-signal-safe calls only.
void onEndingSignal(int number) {
    const int savedErrno = errno;
    setHandler(SIG_DFL);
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
    setHandler(SIG_DFL);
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
