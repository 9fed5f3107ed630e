// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/measured_label.h"

#include "app/shaped_text.h"

QSize MeasuredLabel::sizeHint() const {
    return plain() ? remembered_hint() : QLabel::sizeHint();
}

QSize MeasuredLabel::minimumSizeHint() const {
    // On one line, QLabel's least size is its preferred one.
    return plain() ? remembered_hint() : QLabel::minimumSizeHint();
}

QSize MeasuredLabel::remembered_hint() const {
    const QMargins margins = contentsMargins();
    return (text_size(text(), font(), *this) +
            QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
        .expandedTo(minimumSize());
}

// Plain text on one line, never wrapped, with nothing around it but its
// contents margins (a style sheet's padding and border make a frame).
bool MeasuredLabel::plain() const {
    ensurePolished();
    return textFormat() == Qt::PlainText && !wordWrap() && frameWidth() == 0 && margin() == 0 &&
           indent() <= 0 && shared_line(text()) && !(buddy() != nullptr && text().contains(u'&'));
}
