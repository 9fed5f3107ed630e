// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme.h"

#include "app/shaped_text_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>

namespace theme {

namespace {

// Style sheets go only on the widgets that need them (buttons, inputs, scroll
// bars): a sheet set on the application or on a container makes every widget
// under it go through rule matching, which on the leaderboard's hundred-odd
// labels costs more than all else the home screen does. Labels and frames
// take their colours from the palette.
//
// The focus ring is a 2 px border in the text colour, drawn while the button
// has the keyboard focus. It takes its room from the padding, so the text
// keeps its place and its room; "outline: none" drops the style's own focus
// rectangle, which is drawn inside the padding, next to the text.
const QString button_sheet = QStringLiteral(
    "QPushButton { background-color: %1; color: %3; border: none; border-radius: %4px;"
    " padding: 0px 8px; outline: none; }"
    "QPushButton:hover { background-color: %2; }"
    "QPushButton:focus { border: 2px solid %5; padding: 0px 6px; }");

const QString input_sheet = QStringLiteral(
    "QLineEdit { background-color: %1; color: %2; border: 2px solid %3; border-radius: %5px;"
    " padding: 0px 6px; selection-background-color: %4; }"
    "QLineEdit:focus { border-color: %4; }");

// One sheet per direction: a bar parses its sheet and goes through its rules
// when it is polished, measured and painted, and the other direction's rules
// never apply to it.
const QString vertical_bar_sheet = QStringLiteral(
    "QScrollBar:vertical { background: transparent; width: 12px; margin: 0px; }"
    "QScrollBar::handle:vertical { background: #696969; border-radius: 6px; min-height: 20px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");

const QString horizontal_bar_sheet = QStringLiteral(
    "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0px; }"
    "QScrollBar::handle:horizontal { background: #696969; border-radius: 6px; min-width: 20px; }"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");

struct Chain {
    QStringList families;
    bool heavy;  // the stand-in needs bold to look like the original
};

const Chain& chain_for(Family family) {
    static const Chain impact = [] {
        const QStringList families =
            installed_first({QStringLiteral("Impact"), QStringLiteral("Roboto Condensed"),
                             QStringLiteral("DejaVu Sans Condensed")});
        return Chain{families, !families.startsWith(QStringLiteral("Impact"))};
    }();
    static const Chain helvetica{
        installed_first({QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("DejaVu Sans")}),
        false};
    static const Chain courier{
        installed_first({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                         QStringLiteral("DejaVu Sans Mono")}),
        false};
    switch (family) {
        case Family::impact:
            return impact;
        case Family::helvetica:
            return helvetica;
        case Family::courier:
            return courier;
    }
    return helvetica;
}

}  // namespace

QStringList installed_first(const QStringList& wanted) {
    QStringList chain;
    for (const QString& family : wanted) {
        // Looks up this one family by its name, as QFontDatabase::families()
        // lists it (any case, no alias): the whole list would be built and
        // copied only to be searched for three names.
        if (!QFontDatabase::styles(family).isEmpty()) chain << family;
    }
    return chain.isEmpty() ? wanted.mid(1) : chain;
}

void apply(QApplication& application) {
    application.setStyle(new ShapedTextStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    QPalette palette;
    const QColor text_colour(text);
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::WindowText, text_colour);
    palette.setColor(QPalette::Base, QColor(input));
    palette.setColor(QPalette::AlternateBase, QColor(frame));
    palette.setColor(QPalette::Text, text_colour);
    palette.setColor(QPalette::Button, QColor(button));
    palette.setColor(QPalette::ButtonText, text_colour);
    palette.setColor(QPalette::Highlight, QColor(button));
    palette.setColor(QPalette::HighlightedText, text_colour);
    palette.setColor(QPalette::PlaceholderText, QColor(placeholder));
    palette.setColor(QPalette::ToolTipBase, QColor(QStringLiteral("#ffffe0")));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    application.setPalette(palette);
}

QString button_style(const QString& colour, const QString& hover, const QString& text_colour) {
    return button_sheet.arg(colour, hover, text_colour, QString::number(radius), text);
}

QString input_style() {
    return input_sheet.arg(input, text, input_border, button, QString::number(radius));
}

QString scroll_bar_style(Qt::Orientation orientation) {
    return orientation == Qt::Vertical ? vertical_bar_sheet : horizontal_bar_sheet;
}

QFont font(Family family, int points, int style) {
    static const QString emoji = QStringLiteral("Noto Color Emoji");
    const Chain& chain = chain_for(family);
    QStringList families = chain.families;
    // Text a person typed or the data file holds asks the colour emoji font
    // second, before any symbol font that draws some emoji in black and white.
    if ((style & typed) != 0) families.insert(1, emoji);
    // Every chain ends with the colour emoji font, so an emoji its own
    // families lack is found there at once rather than by asking the
    // platform's fall-back fonts, one font match per font asked and per size.
    // Qt 6.4 keeps one font engine for every chain with the same first family
    // and the same number of fall-backs, whatever they are, and the chain
    // that asked first decides their order for all: the typed chain stays one
    // longer than the game's own, so it keeps its own order.
    families.append(emoji);
    QFont result;
    result.setFamilies(families);
    result.setPointSize(points);
    result.setBold((style & bold) != 0 || chain.heavy);
    result.setUnderline((style & underline) != 0);
    return result;
}

}  // namespace theme
