// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// How the desktop knows the game: the id names its .desktop entry, its
// AppStream metainfo and its icon in the icon theme.
QString app_id();

// The window icon, drawn from the SVG compiled into the program, so a window
// has it even where the icon theme does not. Drawing it takes Qt's SVG
// plugins at run time; without them the icon is null.
QIcon app_icon();

// Gives the application app_icon() as its window icon once `window` has
// painted its first frame. Drawing the icon at the sizes a window manager
// takes costs about a third of what the game's first frame does, and nobody
// waits for it: until then the window shows the desktop's default icon.
void set_window_icon_after_first_frame(QWidget* window);
