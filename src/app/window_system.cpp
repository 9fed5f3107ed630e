// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_system.h"

#include <QByteArrayView>

#include <cstdio>
#include <cstdlib>

namespace {

// Starts a QApplication with while_starting installed as Qt's message handler just while the
// constructor runs, so a display that cannot be opened ends the process with a single line of
// explanation. application_or_exit fills both globals here: the handler takes the name it prints
// from one and passes on messages it does not treat itself through the other.
QtMessageHandler before = nullptr;
const char* program_name = "";

// While the application starts: the platform's complaints about the display
// make way for one line, and a failure to open one ends the program.
void while_starting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY") + qgetenv("WAYLAND_DISPLAY");
        if (display.isEmpty()) {
            std::fprintf(stderr,
                         "%s: no display is set, so there is nowhere to show its window; "
                         "start it from a desktop session.\n",
                         program_name);
        } else {
            std::fprintf(stderr,
                         "%s: the display \"%s\" cannot be opened, so there is nowhere "
                         "to show its window; start it from a desktop session.\n",
                         program_name, display.constData());
        }
        std::fflush(stderr);
        // _Exit runs no destructors and no exit handlers, since the QApplication is only half
        // built here. It need not flush streams either, hence the fflush before it.
        std::_Exit(1);
    }
    if (context.category != nullptr && QByteArrayView(context.category).startsWith("qt.qpa.")) {
        return;
    }
    if (before != nullptr) before(type, context, message);
}

}  // namespace

std::unique_ptr<QApplication> application_or_exit(int& argc, char** argv, const char* program) {
    program_name = program;
    before = qInstallMessageHandler(while_starting);
    auto application = std::make_unique<QApplication>(argc, argv);
    // From here on a fatal message is handled as it was before the call.
    qInstallMessageHandler(before);
    return application;
}
