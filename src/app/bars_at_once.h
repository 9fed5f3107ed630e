// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

// A scroll area that shows or hides its bars as soon as it knows its size.
// QAbstractScrollArea otherwise decides in a queued call after the range of a
// bar changed: a bar needed from the start then shows after the screen's
// first painting, and being shown repaints its place (and every widget under
// it, as it is see-through) once more after that painting.
class BarsAtOnce : public QScrollArea {
protected:
    void resizeEvent(QResizeEvent* event) override;
};
