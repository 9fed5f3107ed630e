// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/enter_clicks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

// Filters the button's events ahead of its own handling and turns an unmodified Enter into
// click().
EnterClicks::EnterClicks(QAbstractButton* watched) : QObject(watched), button(watched) {
    watched->installEventFilter(this);
}

bool EnterClicks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter arrives with KeypadModifier set, so that bit is masked out; Ctrl+Enter
        // still passes through.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Repeats are swallowed too, so holding Enter clicks once.
            if (!key->isAutoRepeat()) button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
