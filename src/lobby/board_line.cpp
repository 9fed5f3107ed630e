// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobby/board_line.h"

#include "app/fitted_text.h"
#include "app/shaped_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace {

// Draws a row of text cells as a single widget that still behaves like a row of labels: every cell
// has its own fitted text, tooltip and accessible child. The constructor fits the cells at their
// own limits and keeps that result; show_columns refits them whenever other widths are drawn, and
// painting, hit testing and screen readers all work from what it leaves. Lines in a table are tied
// together by ColumnSharer, which watches their resizes and hands them common widths from
// yield_widths. walk_lines marks lines with a dynamic property that both the key handling and the
// accessible state consult.
Qt::LayoutDirection direction_of(const QString& text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// The size a plain, one-line label of `text` in `font` with `margins` asks
// for on `widget`, measured as QLabel measures it.
QSize label_hint(const QString& text, const QFont& font, const QMargins& margins,
                 const QWidget* widget) {
    return text_size(text, font, *widget) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// A cell, read by a screen reader as the label it looks like.
class CellInterface : public QAccessibleInterface {
public:
    CellInterface(BoardLine* board_line, int index) : line(board_line), column(index) {}

    bool isValid() const override { return !line.isNull(); }
    // A cell is no QObject, so its interface is found by its registered id alone.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return line ? line->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(line.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        // The whole text is read out, even where the drawn one is shortened.
        return kind == QAccessible::Name && line ? line->spoken(column) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!line) return {};
        const QRect place = line->cell_rect(column);
        return {line->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !line || !line->isVisible();
        state.readOnly = true;
        return state;
    }

private:
    // Turns null when the line is destroyed, after which isValid answers false to a reader that
    // still holds the cell.
    QPointer<BoardLine> line;
    int column;
};

const char* const walkable_property = "walkable_line";

// A line, whose children are its cells.
class LineInterface : public QAccessibleWidget {
public:
    explicit LineInterface(BoardLine* line) : QAccessibleWidget(line) {}

    // A walkable line takes the focus, whether or not Tab reaches it.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (line()->property(walkable_property).toBool()) state.focusable = true;
        return state;
    }
    ~LineInterface() override {
        // No object stands behind a cell whose end would drop its interface from Qt's cache, so
        // the line removes them itself. An id of 0 marks a cell nobody asked for.
        for (const QAccessible::Id id : std::as_const(ids)) {
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return int(line()->cells().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Interfaces are made on first request: new entries start at 0, and once registered a cell
        // keeps its id, so repeated calls give the same pointer, which indexOfChild compares.
        ids.resize(childCount());
        if (ids.at(index) == 0) {
            ids[index] = QAccessible::registerAccessibleInterface(new CellInterface(line(), index));
        }
        return QAccessible::accessibleInterface(ids.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < ids.size(); ++index) {
            if (ids.at(index) != 0 && QAccessible::accessibleInterface(ids.at(index)) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The reader gives screen coordinates, cell_rect those of the line. A point in the unused
        // part of a column meets no cell and gives null.
        const QPoint point = line()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index) {
            if (line()->cell_rect(index).contains(point)) return child(index);
        }
        return nullptr;
    }

private:
    BoardLine* line() const { return static_cast<BoardLine*>(widget()); }
    mutable QList<QAccessible::Id> ids;
};

QAccessibleInterface* line_interface(const QString& class_name, QObject* object) {
    // The cast below rests on this name check; null lets Qt go on to its other factories.
    if (class_name != QLatin1String("BoardLine")) return nullptr;
    return new LineInterface(static_cast<BoardLine*>(object));
}

}  // namespace

namespace {

// A cell as a label would show it within `room` pixels, margins included.
BoardLine::Shown shown_within(const BoardLine::Cell& cell, const QFont& font, int room,
                              const QWidget* widget) {
    BoardLine::Shown shown;
    shown.whole = cell.whole.isEmpty() ? cell.text : cell.whole;
    shown.font = font;
    shown.colour = cell.colour;
    shown.margins = cell.margins;
    const QString line = one_line(cell.text);
    // The margins come off the room before fitting and are added again in the hint: 100 pixels
    // with margins of 4 on both sides leave 92 for the text.
    shown.text = fitted(line, font, room - cell.margins.left() - cell.margins.right(), *widget);
    // Two cases earn a tooltip: the text was cut to fit, or the cell came with a longer whole text
    // than the one it shows, even if that fits. A change made by one_line alone does not count.
    shown.shortened = shown.text != line || shown.whole != cell.text;
    shown.hint = label_hint(shown.text, font, cell.margins, widget);
    return shown;
}

int sum(const QList<int>& widths) {
    int total = 0;
    for (const int width : widths) total += width;
    return total;
}

}  // namespace

BoardLine::BoardLine(const QList<Cell>& cells) : given(cells) {
    // Runs once per process, with the first line built, so the factory is in place before a reader
    // can ask for any line.
    static const bool readable = [] {
        QAccessible::installFactory(line_interface);
        return true;
    }();
    Q_UNUSED(readable);
    for (const Cell& cell : cells) {
        // What the cell's font leaves unset comes from the widget's font. The resolved font is
        // kept in the result, and show_columns refits with it.
        const Shown cell_shown = shown_within(cell, cell.font.resolve(font()), cell.widest, this);
        line_height = std::max(line_height, cell_shown.hint.height());
        natural << cell_shown;
        widths << cell_shown.hint.width();
    }
    shown = natural;
    // Until set_column_widths is called, the line asks for its natural widths and offers no column
    // to shrink.
    wanted = least = widths;
}

void BoardLine::set_column_widths(const QList<int>& column_widths, const QList<int>& least_widths) {
    // The size hints follow wanted and least, never the widths drawn. Without least widths, no
    // column may go below its wanted one.
    wanted = column_widths;
    least = least_widths.isEmpty() ? column_widths : least_widths;
    updateGeometry();
    show_columns(column_widths);
}

void BoardLine::show_columns(const QList<int>& drawn) {
    // Resizes often lead to the same widths again; stopping here saves the refitting and the
    // repaint. Otherwise `drawn` needs an entry for every cell.
    if (drawn == widths) return;
    widths = drawn;
    for (int column = 0; column < shown.size(); ++column) {
        // Each refit starts from the given cell, not from what is shown now, so a column that
        // widens gets its text back: a cell 120 wide is cut at 80 and whole again at 120.
        const Shown& whole = natural.at(column);
        shown[column] = widths.at(column) >= whole.hint.width()
                            ? whole
                            : shown_within(given.at(column), whole.font, widths.at(column), this);
    }
    update();
}

QRect BoardLine::cell_rect(int column) const {
    int left = 0;
    // Columns start where the widths before them end, however narrow the cells in them are: with
    // widths 50, 80 and 60, the third starts at 130.
    for (int before = 0; before < column; ++before) left += widths.at(before);
    const QSize hint = shown.at(column).hint;
    // As a layout places a widget at its own size, at the left of its column
    // and in the middle of the line's height.
    const int cell_width = std::min(widths.at(column), hint.width());
    const int cell_height = std::min(height(), hint.height());
    return {left, (height() - cell_height) / 2, cell_width, cell_height};
}

QString BoardLine::spoken(int column) const {
    return shown.at(column).whole;
}

int BoardLine::column_at(QPoint point) const {
    for (int column = 0; column < shown.size(); ++column) {
        if (cell_rect(column).contains(point)) return column;
    }
    return -1;
}

QSize BoardLine::sizeHint() const {
    return {sum(wanted), line_height};
}

QSize BoardLine::minimumSizeHint() const {
    return {sum(least), line_height};
}

void BoardLine::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // drawItemText takes its colour by palette role, so this copy has its WindowText changed for
    // each cell in turn.
    QPalette colours = palette();
    for (int column = 0; column < shown.size(); ++column) {
        const QRect place = cell_rect(column);
        if (!event->rect().intersects(place)) continue;
        const Shown& cell = shown.at(column);
        // Drawn as a label there draws its text: within its own rectangle, in
        // its font and colour, aligned by the direction of its text.
        painter.setClipRect(place);
        painter.setFont(cell.font);
        colours.setColor(QPalette::WindowText, cell.colour);
        const Qt::LayoutDirection direction = direction_of(cell.text);
        // visualAlignment turns left into right for right-to-left text, and the force flag makes
        // the drawing follow the direction of the cell's text rather than the widget's.
        const int flags =
            QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&painter, place.marginsRemoved(cell.margins), flags, colours,
                              isEnabled(), cell.text, QPalette::WindowText);
    }
}

void BoardLine::keyPressEvent(QKeyEvent* event) {
    QWidget* holder = parentWidget();
    const int key = event->key();
    const bool walking =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    // Other keys, and arrows pressed with Shift, Ctrl or the like, go on to the base class. The
    // keypad modifier is masked out because arrows on the keypad carry it.
    if (!walking || !property(walkable_property).toBool() || holder == nullptr ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    QList<BoardLine*> lines;
    // Only walkable lines directly under the same parent take part, in the order the parent holds
    // them.
    for (auto* line : holder->findChildren<BoardLine*>(Qt::FindDirectChildrenOnly)) {
        if (line->property(walkable_property).toBool()) lines << line;
    }
    const qsizetype at = lines.indexOf(this);
    const qsizetype to = key == Qt::Key_Up     ? at - 1
                         : key == Qt::Key_Down ? at + 1
                         : key == Qt::Key_Home ? 0
                                               : lines.size() - 1;
    // Up on the first line gives -1 and Down on the last of three gives 3; both fail here and the
    // focus stays. The key still counts as handled, so it does not scroll an area around the
    // lines.
    if (to >= 0 && to < lines.size() && to != at) {
        BoardLine* next = lines.at(to);
        // setFocus works whatever the focus policy, which is how lines outside the Tab chain are
        // reached.
        next->setFocus(Qt::OtherFocusReason);
        // A sighted keyboard player sees the line the focus is on.
        for (QWidget* up = holder; up != nullptr; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(next, 0, 0);
                break;
            }
        }
    }
}

bool BoardLine::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int column = column_at(help->pos());
    if (column >= 0 && shown.at(column).shortened) {
        // With the cell's rectangle given, the tip goes away as soon as the pointer leaves the
        // cell.
        QToolTip::showText(help->globalPos(), tooltip_for(shown.at(column).whole), this,
                           cell_rect(column));
    } else {
        QToolTip::hideText();
        // An ignored tooltip event is offered to the parent widget next.
        event->ignore();
    }
    return true;
}

QList<int> yield_widths(const QList<int>& wanted, const QList<int>& least, const QList<int>& order,
                        int room) {
    QList<int> widths = wanted;
    // Columns give up width in the order listed, each down to its least, until the excess is gone.
    // Wanted 100, 60, 40 with least 50, 60, 30 and order 0, 2: room 170 gives 70, 60, 40. Room 130
    // gives 50, 60, 30, still 10 too wide, since no column goes below its least. `order` should
    // name a column once, as its share is reckoned from wanted.
    int excess = sum(wanted) - room;
    for (const int column : order) {
        if (excess <= 0) break;
        // A least width above the wanted one counts as nothing to give, so it never widens the
        // column.
        const int given_up = std::min(excess, std::max(0, wanted.at(column) - least.at(column)));
        widths[column] -= given_up;
        excess -= given_up;
    }
    return widths;
}

namespace {

// Watches the lines' sizes and draws them all at the widths the narrowest
// leaves room for: lines under a scroll bar are narrower than their header.
class ColumnSharer : public QObject {
public:
    ColumnSharer(const QList<BoardLine*>& shared, const QList<int>& widest,
                 const QList<int>& narrowest, const QList<int>& giving_order)
        : QObject(shared.first()), wanted(widest), least(narrowest), order(giving_order) {
        // The first line is this object's parent, so the list must not be empty and the sharing
        // ends when that line is destroyed.
        for (BoardLine* line : shared) {
            lines << line;
            line->set_column_widths(wanted, least);
            line->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget already has its new size when this event arrives. The event is passed on, so
        // the line still handles it.
        if (event->type() == QEvent::Resize) share();
        return QObject::eventFilter(watched, event);
    }

private:
    void share() {
        // With a header 300 wide and rows of 288, all are drawn for 288. The widths are worked out
        // from wanted each time, so columns grow back when room returns.
        int room = std::numeric_limits<int>::max();
        for (const QPointer<BoardLine>& line : std::as_const(lines)) {
            if (line) room = std::min(room, line->width());
        }
        const QList<int> drawn = yield_widths(wanted, least, order, room);
        for (const QPointer<BoardLine>& line : std::as_const(lines)) {
            // show_columns leaves the size hints alone, so this does not set off another layout
            // and another resize.
            if (line) line->show_columns(drawn);
        }
    }

    // Lines other than the first may be destroyed earlier; their entries turn null and are
    // skipped.
    QList<QPointer<BoardLine>> lines;
    QList<int> wanted;
    QList<int> least;
    QList<int> order;
};

}  // namespace

void walk_lines(const QList<BoardLine*>& lines) {
    for (BoardLine* line : lines) line->setProperty(walkable_property, true);
    // Only the first is in the Tab chain: the arrows reach the others.
    if (!lines.isEmpty()) lines.first()->setFocusPolicy(Qt::TabFocus);
}

void share_columns(const QList<BoardLine*>& lines, const QList<int>& wanted,
                   const QList<int>& least, const QList<int>& order) {
    // Nobody keeps the pointer: the first line owns the sharer.
    if (!lines.isEmpty()) new ColumnSharer(lines, wanted, least, order);
}
