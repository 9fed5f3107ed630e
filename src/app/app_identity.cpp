// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_identity.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

QString app_id() {
    return QStringLiteral(ZELVARO_APP_ID);
}

QIcon app_icon() {
    return QIcon(QStringLiteral(":/icons/" ZELVARO_APP_ID ".svg"));
}

namespace {

// Watches a window for its first paint. The widgets of a frame are all
// painted inside one event, so a zero timer started there runs once the
// frame is complete and flushed.
class FirstPaintIcon : public QObject {
public:
    explicit FirstPaintIcon(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, [] { QApplication::setWindowIcon(app_icon()); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void set_window_icon_after_first_frame(QWidget* window) {
    new FirstPaintIcon(window);
}
