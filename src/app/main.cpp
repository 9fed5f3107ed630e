// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_identity.h"
#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/shutdown.h"
#include "app/theme.h"
#include "app/window_system.h"

#include <QApplication>
#include <QWidget>

// Sets up the application, starts the game in one window and runs the event loop; exits with 1 if
// start_game yields nothing.
int main(int argc, char* argv[]) {
    const auto application = application_or_exit(argc, argv, "zelvaro");
    QGuiApplication::setDesktopFileName(app_id());
    theme::apply(*application);

    QWidget window;
    // Declared after the window, so it is destroyed first, while the window still exists.
    const auto game = start_game(&window, real_services(&window));
    if (!game) return 1;
    end_quietly_on_shutdown(game.get(), &window);

    set_window_icon_after_first_frame(&window);
    window.show();
    return QApplication::exec();
}
