// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/layout.h"

#include "app/bars_at_once.h"
#include "app/enter_clicks.h"
#include "app/fitted_text.h"
#include "app/measured_label.h"
#include "app/speech.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>

namespace layout {

namespace {

QBoxLayout* bare(QBoxLayout* box) {
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

void set_text_colour(QWidget* widget, const QString& colour) {
    // A palette colour, not a style sheet: the leaderboard alone has over a
    // hundred labels, and each style sheet is parsed and polished on its own.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    widget->setPalette(palette);
}

}  // namespace

Frame::Frame(const QString& fill, int corner_radius, int border_width)
    : colour(fill), radius(corner_radius), border(border_width) {}

void Frame::paintEvent(QPaintEvent*) {
    if (colour == theme::transparent && border == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = border / 2.0;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(border > 0 ? QPen(QColor(theme::input_border), border) : QPen(Qt::NoPen));
    painter.setBrush(colour == theme::transparent ? QBrush(Qt::NoBrush) : QBrush(QColor(colour)));
    painter.drawRoundedRect(area, radius, radius);
}

Column::Column(QWidget* host)
    : box(new QVBoxLayout(host)),
      closing(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding)) {
    bare(box);
    box->addItem(closing);
    box->setStretch(0, 1);
}

void Column::place_widget(QWidget* widget, Place place, Spacing x, Spacing y) {
    // Everything goes above the closing stretch, which keeps left-over height
    // at the bottom until a widget fills it.
    int at = closing != nullptr ? box->indexOf(closing) : box->count();
    auto* line = bare(new QHBoxLayout);
    line->setContentsMargins(x.before, 0, x.after, 0);
    switch (place) {
        case Place::centred:
            line->addStretch(1);
            line->addWidget(widget);
            line->addStretch(1);
            break;
        case Place::across:
        case Place::fill:
            line->addWidget(widget);
            break;
        case Place::left:
            line->addWidget(widget);
            line->addStretch(1);
            break;
        case Place::right:
            line->addStretch(1);
            line->addWidget(widget);
            break;
    }
    if (y.before > 0) box->insertSpacing(at++, y.before);
    box->insertLayout(at++, line, place == Place::fill ? 1 : 0);
    if (y.after > 0) box->insertSpacing(at++, y.after);
    if (place == Place::fill && closing != nullptr) {
        box->removeItem(closing);
        delete closing;
        closing = nullptr;
    }
}

Row::Row(QWidget* host)
    : lefts(new QHBoxLayout),
      gap(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      rights(new QHBoxLayout),
      box(new QHBoxLayout(host)) {
    bare(box);
    bare(lefts);
    bare(rights);
    box->addLayout(lefts);
    box->addItem(gap);
    box->setStretch(1, 1);
    box->addLayout(rights);
}

// Free width goes to the widgets that expand, in equal shares, and no longer
// to the gap between the two sides.
void Row::share_free_width(QHBoxLayout* side) {
    box->setStretchFactor(side, 1);
    if (gap != nullptr) box->setStretch(box->indexOf(gap), 0);
}

void Row::place_widget(QWidget* widget, Side side, Spacing x, Spacing y, bool expand) {
    auto* cell = bare(new QVBoxLayout);
    cell->setContentsMargins(x.before, y.before, x.after, y.after);
    // At its own size, centred in the height of the row (the middle one also
    // in the free width it takes), unless it fills and expands.
    Qt::Alignment alignment = Qt::AlignVCenter;
    if (side == Side::middle) alignment = Qt::AlignCenter;
    if (expand && side != Side::middle) alignment = {};
    cell->addWidget(widget, 0, alignment);
    const int stretch = expand ? 1 : 0;
    switch (side) {
        case Side::left:
            lefts->addLayout(cell, stretch);
            if (expand) share_free_width(lefts);
            break;
        case Side::right:
            // Each one packed from the right goes to the left of the previous.
            rights->insertLayout(0, cell, stretch);
            if (expand) share_free_width(rights);
            break;
        case Side::middle:
            // The middle one takes the gap's place, and its free width.
            box->insertLayout(box->indexOf(rights), cell, 1);
            if (gap != nullptr) {
                box->removeItem(gap);
                delete gap;
                gap = nullptr;
            }
            break;
    }
}

QLabel* label(const QString& text, const QFont& font, const QString& colour) {
    auto* result = new MeasuredLabel;
    // Before the text: a text that merely looks like markup (a "<b>" in a
    // name) would otherwise be laid out as rich text, which for nested tables
    // takes minutes.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font);
    set_text_colour(result, colour);
    return result;
}

FittedLabel* fitted_label(const QString& text, const QFont& font, const QString& colour) {
    auto* result = new FittedLabel(text);
    result->setFont(font);
    set_text_colour(result, colour);
    return result;
}

namespace {

void dress(QPushButton* result, const QFont& font, const ButtonLook& look) {
    result->setFont(font);
    result->setCursor(Qt::PointingHandCursor);
    // Reached with Tab, never focused by a click: a mouse player never sees a
    // focus ring, a keyboard player always does.
    result->setFocusPolicy(Qt::TabFocus);
    new EnterClicks(result);
    result->setStyleSheet(theme::button_style(look.colour, look.hover, look.text_colour));
    result->setFixedHeight(look.height);
    if (look.fixed_width) {
        result->setFixedWidth(look.width);
    } else {
        // Never narrower than its caption: a set minimum width takes the place
        // of the size hint as the least a layout may give, and a crowded row
        // would otherwise cut the caption.
        result->setMinimumWidth(std::max(look.width, result->sizeHint().width()));
    }
}

}  // namespace

QPushButton* button(const QString& text, const QFont& font, const ButtonLook& look) {
    auto* result = new QPushButton(text);
    dress(result, font, look);
    return result;
}

FittedButton* fitted_button(const QString& caption, const QFont& font, const ButtonLook& look) {
    auto* result = new FittedButton(caption);
    dress(result, font, look);
    return result;
}

QLineEdit* input(const QString& placeholder, const QFont& font, int height) {
    auto* result = new QLineEdit;
    result->setPlaceholderText(placeholder);
    result->setStyleSheet(theme::input_style());
    result->setFont(font);
    result->setFixedHeight(height);
    focus_reported_first(result);
    return result;
}

namespace {

// A scroll area that draws nothing of its own around `content`: no frame, no
// background (the frame around shows through; setWidget turns filling on),
// scroll bars in the theme's style, and no keyboard focus (the controls inside
// are the Tab stops; the mouse wheel still scrolls it). A bar that never shows
// keeps the default style: parsing its style sheet would be wasted.
QScrollArea* see_through(QWidget* content, bool sideways = true) {
    auto* area = new BarsAtOnce;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    if (!sideways) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->verticalScrollBar()->setStyleSheet(theme::scroll_bar_style(Qt::Vertical));
    if (sideways) {
        area->horizontalScrollBar()->setStyleSheet(theme::scroll_bar_style(Qt::Horizontal));
    }
    return area;
}

}  // namespace

QScrollArea* scrolling(int height) {
    auto* area = see_through(new QWidget, false);
    area->setFixedHeight(height);
    return area;
}

QScrollArea* screen_view(QWidget* screen) {
    auto* view = see_through(screen);
    view->setObjectName(QStringLiteral("screen_view"));
    return view;
}

QWidget* spaced(QWidget* inner, Spacing x, Spacing y) {
    auto* holder = new QWidget;
    auto* box = bare(new QVBoxLayout(holder));
    box->setContentsMargins(x.before, y.before, x.after, y.after);
    box->addWidget(inner);
    return holder;
}

}  // namespace layout
