// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

// The dark appearance with its blue accent, used for every colour a screen
// does not name.
namespace theme {

inline const QString window = QStringLiteral("#242424");
inline const QString frame = QStringLiteral("#2b2b2b");
inline const QString inner_frame = QStringLiteral("#333333");
inline const QString text = QStringLiteral("#DCE4EE");
inline const QString button = QStringLiteral("#1F6AA5");
inline const QString button_hover = QStringLiteral("#144870");
inline const QString input = QStringLiteral("#343638");
inline const QString input_border = QStringLiteral("#565B5E");
inline const QString placeholder = QStringLiteral("#9E9E9E");
inline const QString transparent = QStringLiteral("transparent");
constexpr int radius = 6;

// Fusion style and a dark palette. Call once, before any window exists.
void apply(QApplication& application);

// Style sheets of single widgets, for what a palette cannot say (rounded
// corners, hover colours, a focus ring).
QString button_style(const QString& colour, const QString& hover, const QString& text_colour);
QString input_style();
QString scroll_bar_style(Qt::Orientation orientation);

enum class Family { impact, helvetica, courier };
enum Style {
    regular = 0,
    bold = 1,
    underline = 2,
    // Text a person typed or the data file holds: an emoji in it is drawn from
    // the colour emoji font before any symbol font is asked, as it looked when
    // typed. (The symbol fonts also draw some emoji, in black and white.)
    typed = 4,
};

// The installed families of `wanted`, in its order: the first leads the chain
// and the rest stay as fall-backs for characters it lacks. With none of them
// installed, all but the first, so that the name never reaches whatever the
// system maps it to.
QStringList installed_first(const QStringList& wanted);

// A font by an explicit family chain, so a missing family falls back to a
// look-alike and never to whatever the system maps the name to (on some
// machines "Impact" maps to a dingbat font).
QFont font(Family family, int points, int style = regular);

}  // namespace theme
