// The level menu and the operation tooltips of its level titles.

#include "app/orbelle_app.h"

void OrbelleApp::show_menu() {}

void OrbelleApp::create_tooltip(QWidget*, const QString&) {}
