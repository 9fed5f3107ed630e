// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bars_at_once.h"

#include <QEvent>

void BarsAtOnce::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // What the queued call does: lay the bars and viewport out again.
    QEvent request(QEvent::LayoutRequest);
    QScrollArea::event(&request);
}
