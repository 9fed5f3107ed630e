// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shutdown.h"

#include "app/orbelle_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler's only work: the signal's number, one byte, down a socket the
// event loop watches. Its end never blocks (a second signal while the first
// is unread finds the byte there already), and the interrupted code finds
// errno as it left it.
std::array<int, 2> signal_socket{-1, -1};

extern "C" void note_signal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(signal_socket[0], &byte, 1);
    errno = saved;
}

}  // namespace

void end_quietly_on_shutdown(OrbelleApp* game, QObject* context) {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, context,
                     [game](QSessionManager&) { game->end_quietly(); });

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0,
                     signal_socket.data()) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signal_socket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [game, notifier] {
        char byte = 0;
        if (::read(signal_socket[1], &byte, 1) != 1) return;
        notifier->setEnabled(false);
        game->end_quietly();
        // exit(), not quit(): quit() would first close the window, and its
        // closing box would hold the shutdown up. The status is the one a
        // shell gives a program a signal ended: 128 and the signal's number.
        QCoreApplication::exit(128 + static_cast<unsigned char>(byte));
    });

    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
