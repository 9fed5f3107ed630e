// SPDX-License-Identifier: GPL-3.0-or-later
// Registering a new player and logging a player in.

#include "app/orbelle_app.h"
#include "lobby/player_rules.h"

// Takes a new player from the form to the level menu: the typed name and age are checked, the
// player is stored, and login_player makes them the current player. Bad input or a taken name
// reports an error and returns before anyone is logged in.
void OrbelleApp::register_player() {
    if (!entry_name || !entry_age) return;  // the form is no longer on screen
    const QString name = entry_name->text().trimmed();
    const QString age_text = entry_age->text().trimmed();

    if (name.isEmpty() || age_text.isEmpty()) {
        services.error(error_title, QStringLiteral("Please fill all fields"));
        return;
    }
    const std::optional<qint64> age = parse_age(age_text);
    if (!age) {
        services.error(error_title, QStringLiteral("Age must be a number"));
        return;
    }
    const QString grade = grade_label(*age);
    store_waiting();
    if (database().add_player(name, *age, grade) == GameDatabase::AddPlayer::duplicate_name) {
        services.error(error_title, QStringLiteral("Name already exists"));
        return;
    }
    login_player(name, *age, grade);
}

void OrbelleApp::login_player(const QString& name, const DbValue& age, const QString& grade,
                              const StoredBytes& stored_name) {
    // Set before show_menu, which reads the name for its greeting from here.
    user_data = PlayerRecord{name, age, grade, stored_name};
    show_menu();
}
