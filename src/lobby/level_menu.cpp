// SPDX-License-Identifier: GPL-3.0-or-later
// The level menu and the operation tooltips of its level titles.

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/speech.h"
#include "quiz/difficulty.h"
#include "quiz/level.h"
#include "text/outside_text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using layout::Column;
using layout::Frame;
using layout::Place;
using layout::Row;
using theme::Family;

namespace {

// Runs one action when the mouse enters the watched widget and another when it
// leaves. Owned by the widget, so it goes with it.
class HoverWatch : public QObject {
public:
    HoverWatch(QWidget* watched, std::function<void()> entered, std::function<void()> left)
        : QObject(watched), on_enter(std::move(entered)), on_leave(std::move(left)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) on_enter();
        if (event->type() == QEvent::Leave) on_leave();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> on_enter;
    std::function<void()> on_leave;
};

}  // namespace

void OrbelleApp::show_menu() {
    clear_ui();

    auto* screen = new Frame(theme::frame);
    screen->setObjectName(QStringLiteral("level_menu"));
    Column column(screen);

    const QString name = user_data ? user_data->name : QString();
    auto* greeting =
        column.add(layout::fitted_label(
                       QStringLiteral("WELCOME, ") + isolated(name.toUpper()) + QStringLiteral("!"),
                       theme::font(Family::impact, 34, theme::typed), QStringLiteral("#00D4FF")),
                   Place::centred, 0, {15, 30});
    greeting->setObjectName(QStringLiteral("greeting"));
    // What the screen is for, said on arrival; a keyboard player's focus then
    // goes to the first difficulty.
    announce(root, screen, QStringLiteral("Welcome, %1!").arg(name));

    for (const Level& level : levels) {
        auto* row_frame = column.add(new Frame(theme::inner_frame), Place::across, 30, 8);
        row_frame->setObjectName(QStringLiteral("level%1").arg(level.number));
        Row row(row_frame);

        auto* title = row.left(layout::label(QString::fromUtf8(level.title),
                                             theme::font(Family::helvetica, 16, theme::bold)),
                               15);
        title->setObjectName(QStringLiteral("level%1_title").arg(level.number));
        create_tooltip(title, QString::fromUtf8(level.tooltip), row_frame,
                       QString::fromUtf8(level.spoken));

        auto* buttons = row.right(new Frame, 8);
        Row button_row(buttons);
        for (const Difficulty& difficulty : difficulties) {
            const QString caption = QString::fromLatin1(difficulty.caption);
            const QString key = QString::fromLatin1(difficulty.key);
            const QString colour = QString::fromLatin1(difficulty.colour);
            auto* choose = button_row.left(
                layout::button(caption, theme::font(Family::helvetica, 12, theme::bold),
                               {.colour = colour, .width = 90, .height = 32}),
                4);
            choose->setObjectName(QStringLiteral("level%1_%2").arg(level.number).arg(key));
            choose->setAccessibleName(QString::fromUtf8(level.label) + QLatin1Char(' ') + caption);
            choose->setAccessibleDescription(QString::fromUtf8(level.spoken));
            on_click(choose, [this, number = level.number, key] { start_quiz(number, key); });
        }
    }

    auto* back = column.add(
        layout::button(
            QStringLiteral("◀ BACK"), theme::font(Family::helvetica, 13, theme::bold),
            {.colour = QStringLiteral("#E74C3C"), .width = 150, .height = 35, .fixed_width = true}),
        Place::centred, 0, 25);
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(QStringLiteral("Back"));
    on_click(back, [this] { show_profile_selection(); });

    mount(layout::spaced(screen, 40, 20));
}

void OrbelleApp::create_tooltip(QWidget* widget, const QString& text, QWidget* focus_row,
                                const QString& spoken) {
    auto show = [this, widget, text] {
        // One pop-up at a time: the focus and the mouse may each bring one up.
        dismiss(tooltip.data());
        // Transparent for input: a pop-up that came up under the mouse would
        // otherwise take it from the title, which would close the pop-up. It
        // never takes the focus either; should the desktop give it the focus
        // anyway, the pop-up only goes away (see dismiss).
        auto* popup =
            new QWidget(widget, Qt::ToolTip | Qt::FramelessWindowHint |
                                    Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        popup->setObjectName(QStringLiteral("tooltip"));
        popup->setAttribute(Qt::WA_ShowWithoutActivating);
        popup->setFocusPolicy(Qt::NoFocus);
        auto* box = new QVBoxLayout(popup);
        box->setContentsMargins(0, 0, 0, 0);
        auto* words = layout::label(text, theme::font(Family::helvetica, 10));
        words->setObjectName(QStringLiteral("tooltip_text"));
        words->setStyleSheet(QStringLiteral(
            "QLabel { background-color: #ffffe0; color: black; border: 1px solid black; }"));
        box->addWidget(words);
        popup->move(widget->mapToGlobal(QPoint(25, 25)));
        popup->show();
        tooltip = popup;
    };
    auto hide = [this, widget] {
        // Only the pop-up made last is remembered; it may already be gone
        // with its screen, or belong to another title.
        if (tooltip && tooltip->parentWidget() == widget) dismiss(tooltip.data());
    };
    auto on_enter = [this, show] {
        guarded(show);
    };
    auto on_leave = [this, hide] {
        guarded(hide);
    };
    new HoverWatch(widget, on_enter, on_leave);
    if (focus_row != nullptr) {
        QObject::connect(qApp, &QApplication::focusChanged, widget,
                         [this, focus_row, show, hide](QWidget* old, QWidget* now) {
                             const bool was_in = old != nullptr && focus_row->isAncestorOf(old);
                             const bool is_in = now != nullptr && focus_row->isAncestorOf(now);
                             if (is_in && !was_in) guarded(show);
                             if (was_in && !is_in) guarded(hide);
                         });
    }
    // Read out by screen readers, which never hover.
    widget->setAccessibleDescription(spoken.isEmpty() ? text : spoken);
}

void OrbelleApp::dismiss(QWidget* popup) {
    if (popup == nullptr) return;
    // The pop-up may be the very widget whose event (a focus change, a key, a
    // close) is being delivered right now: it goes out of sight at once and
    // is deleted once control is back in the event loop.
    popup->hide();
    popup->deleteLater();
    if (tooltip == popup) tooltip = nullptr;
}
