// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/focus_mark.h"

#include "app/shaped_text_style.h"
#include "app/theme.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The window's style (Fusion, captions from shaped text) for one tab bar:
// the focused tab drawn without Fusion's focus frame, then the mark on it.
class TabFocusStyle : public QProxyStyle {
public:
    // A proxy style owns its base, so a Fusion of its own is created here instead of borrowing the
    // application's style object.
    TabFocusStyle()
        : QProxyStyle(new ShapedTextStyle(QStyleFactory::create(QStringLiteral("Fusion")))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element != CE_TabBarTab || tab == nullptr || !tab->state.testFlag(State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The option is const and the caller's: the focus flag is taken off a copy, which keeps
        // the other fields of the tab.
        QStyleOptionTab plain(*tab);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        constexpr int width = 2;
        const QRect edge = tab->rect;
        const QColor colour(theme::text);
        painter->fillRect(QRect(edge.left(), edge.top(), edge.width(), width), colour);
        // bottom() is the last row inside the rectangle: with top 0 and height 30 it is 29, so the
        // strip starts at 28 and covers rows 28 and 29. The right strip is worked out the same
        // way.
        painter->fillRect(QRect(edge.left(), edge.bottom() - width + 1, edge.width(), width),
                          colour);
        painter->fillRect(QRect(edge.left(), edge.top(), width, edge.height()), colour);
        painter->fillRect(QRect(edge.right() - width + 1, edge.top(), width, edge.height()),
                          colour);
    }
};

}  // namespace

void mark_tab_focus(QTabWidget* tabs) {
    auto* style = new TabFocusStyle();
    // setStyle does not take ownership; the parent deletes the style with the tab widget.
    style->setParent(tabs);
    tabs->tabBar()->setStyle(style);
}
