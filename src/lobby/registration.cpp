// Registering a new player and logging a player in.

#include "app/orbelle_app.h"

void OrbelleApp::register_player() {}

void OrbelleApp::login_player(const QString& name, std::optional<qint64> age, const QString& grade) {
    user_data = PlayerRecord{name, age, grade};
    show_menu();
}
