// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/fitted_text.h"
#include "app/theme.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

// The screens' own vocabulary: frames with a colour, widgets packed top to
// bottom or side by side with outer spacing, "across the width", "at the
// left/right", "centred", so each screen is built in the words a person uses to
// describe it.
namespace layout {

// Outer spacing on two sides of a widget: one number for both, or a pair
// (left, right) / (top, bottom).
struct Spacing {
    int before = 0;
    int after = 0;
    Spacing(int both = 0) : before(both), after(both) {}  // NOLINT: reads as a plain number
    Spacing(int first, int second) : before(first), after(second) {}
};

// A rectangle in one colour with rounded corners and an optional border.
// "transparent" paints nothing, so the parent's colour shows through.
class Frame : public QWidget {
public:
    explicit Frame(const QString& colour = theme::transparent, int radius = theme::radius,
                   int border = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString colour;
    int radius;
    int border;
};

enum class Place {
    centred,  // at its own width, in the middle
    across,   // across the width, at its own height
    left,
    right,
    fill,  // across the width, and takes the height left over
};

// Packs a widget's children top to bottom; what is left of the height stays
// empty below them unless one of them fills it.
class Column {
public:
    explicit Column(QWidget* host);

    template <typename W>
    W* add(W* widget, Place place = Place::centred, Spacing x = {}, Spacing y = {}) {
        place_widget(widget, place, x, y);
        return widget;
    }

private:
    void place_widget(QWidget* widget, Place place, Spacing x, Spacing y);
    QVBoxLayout* box;
    // Below the widgets, it takes the height left over; gone once a widget
    // fills it.
    QSpacerItem* closing;
};

// Packs a widget's children side by side: some from the left edge, some from
// the right edge, and at most one taking the free width between them.
class Row {
public:
    explicit Row(QWidget* host);

    template <typename W>
    W* left(W* widget, Spacing x = {}, Spacing y = {}, bool expand = false) {
        place_widget(widget, Side::left, x, y, expand);
        return widget;
    }
    template <typename W>
    W* right(W* widget, Spacing x = {}, Spacing y = {}, bool expand = false) {
        place_widget(widget, Side::right, x, y, expand);
        return widget;
    }
    template <typename W>
    W* middle(W* widget, Spacing x = {}, Spacing y = {}) {
        place_widget(widget, Side::middle, x, y, true);
        return widget;
    }

private:
    enum class Side { left, right, middle };
    void place_widget(QWidget* widget, Side side, Spacing x, Spacing y, bool expand);
    void share_free_width(QHBoxLayout* side);
    QHBoxLayout* lefts;
    // Between the two sides, it takes the free width while nothing else does;
    // gone once a widget takes the middle.
    QSpacerItem* gap;
    QHBoxLayout* rights;
    QHBoxLayout* box;
};

// A label for the program's own words. Always plain text: nothing in it is
// read as markup, whatever the text holds.
QLabel* label(const QString& text, const QFont& font, const QString& colour = theme::text);

// A label for outside text (see FittedLabel), in the given font and colour.
FittedLabel* fitted_label(const QString& text, const QFont& font,
                          const QString& colour = theme::text);

struct ButtonLook {
    QString colour = theme::button;
    QString hover = theme::button_hover;
    QString text_colour = theme::text;
    int width = 140;  // at least; a longer caption makes the button wider
    int height = 28;
    bool fixed_width = false;
};
// Reached with Tab, never focused by a click; Space, Enter and the keypad's
// Enter press it.
QPushButton* button(const QString& text, const QFont& font, const ButtonLook& look = {});
// The same look, for a caption that holds outside text.
FittedButton* fitted_button(const QString& caption, const QFont& font, const ButtonLook& look = {});

QLineEdit* input(const QString& placeholder, const QFont& font, int height);

// A vertically scrolling area of a fixed height; the returned area's widget()
// holds the content, to be packed with a Column.
QScrollArea* scrolling(int height);

// A transparent holder that keeps `inner` at the given outer spacing from its
// edges and lets it fill the rest: a screen's outer frame in the window.
QWidget* spaced(QWidget* inner, Spacing x, Spacing y);

// Holds a whole screen in the window. The screen fills the window as long as
// the window is large enough for it; on a smaller screen it scrolls inside the
// window instead of making the window grow past its screen. Scroll bars show
// only then, so where the screen fits nothing differs from a bare screen.
QScrollArea* screen_view(QWidget* screen);

}  // namespace layout
