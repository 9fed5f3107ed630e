// The home screen: leaderboard, profiles and the new-player form.

#include "app/layout.h"
#include "app/orbelle_app.h"

void OrbelleApp::show_profile_selection() {
    clear_ui();
    is_surrendered = false;
    auto* screen = new layout::Frame(theme::frame);
    screen->setObjectName(QStringLiteral("home_screen"));
    mount(screen);
}

void OrbelleApp::show_how_to_play() {}

void OrbelleApp::open_web() {}
