/*
 * Routes termination signals into the event loop through a nonblocking socket pair. The handler
 * writes one byte per signal to one end. A socket notifier on the other end wakes readPending,
 * which emits received for each byte. endOnTerminationSignals reacts by flushing the recovery
 * journal and exiting.
 */
#include "app/signalguard.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "documents/recoveryjournal.h"

namespace scrivlet {

namespace {

int pipeEnds[2] = {-1, -1}; // [0] written by the handler, [1] read by the loop
// Ctrl+C and Ctrl+\ in the terminal the program was started from end it as a request to end does:
// with the unsaved work kept.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

extern "C" void onSignal(int number)
{
    // errno is saved and restored because write may change it under the interrupted code.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

SignalGuard::SignalGuard(QObject* parent) : QObject(parent)
{
    // Without the socket pair no handler is installed, so the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalGuard::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

SignalGuard::~SignalGuard()
{
    if (pipeEnds[0] < 0)
        return;
    for (int number : kSignals)
        ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void SignalGuard::readPending()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[1], &byte, 1) == 1)
        emit received(byte);
}

void endOnTerminationSignals(RecoveryJournal& journal, QObject* parent)
{
    auto* guard = new SignalGuard(parent);
    QObject::connect(guard, &SignalGuard::received, guard, [&journal](int number) {
        journal.flushAndKeep();
        // For example, SIGTERM (15) ends with status 143.
        QCoreApplication::exit(128 + number);
    });
}

} // namespace scrivlet
