// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// How the desktop knows the game: the id names its .desktop entry, its
// AppStream metainfo and its icon in the icon theme.
QString app_id();

// The window icon, drawn from the SVG compiled into the program, so a window
// has it even where the icon theme does not. Drawing it takes Qt's SVG
// plugins at run time; without them the icon is null.
QIcon app_icon();
