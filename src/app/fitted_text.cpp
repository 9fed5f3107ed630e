// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitted_text.h"

#include "app/shaped_text.h"
#include "text/outside_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

const QChar ellipsis(0x2026);

// Far wider than any screen in any of the programs' fonts, and short enough
// that measuring it costs next to nothing. A longer text is cut here before
// it is ever measured or shaped: a name of a million characters must not
// stall the window that shows it.
constexpr qsizetype longest_measured = 2000;
// The most of an outside text a tooltip shows.
constexpr qsizetype longest_tooltip = 300;

// The first `length` UTF-16 units of `text`, never splitting a surrogate pair.
QString head_of(const QString& text, qsizetype length) {
    if (text.size() <= length) return text;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

// "&" would mark the next letter as a shortcut; "&&" shows one "&".
QString literal_caption(const QString& caption) {
    QString escaped = caption;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The whole text as the tooltip while only part of it shows; none while it
// shows whole (its accessible name holds it either way).
void describe(QWidget* widget, const QString& whole, bool shortened) {
    widget->setToolTip(shortened ? tooltip_for(whole) : QString());
}

QString measured_fit(const QString& text, const QFontMetrics& metrics, int width) {
    const QString head = head_of(text, longest_measured);
    QString shown = metrics.elidedText(head, Qt::ElideRight, std::max(0, width));
    if (head.size() == text.size() || shown != head) return shown;
    // Cut before measuring, yet all that was measured fits (characters of no
    // width): the end is still missing, so say so.
    return metrics.elidedText(head, Qt::ElideRight,
                              std::max(0, width - metrics.horizontalAdvance(ellipsis))) +
           ellipsis;
}

}  // namespace

QString one_line(const QString& text) {
    return visible_controls(text);
}

QString fitted(const QString& text, const QFont& font, int width, const QPaintDevice& device) {
    // Most texts fit whole, which the line shaped once for drawing them tells.
    if (shared_line(text) && fits_whole(text, font, device, width)) return text;
    return measured_fit(text, QFontMetrics(font, &device), width);
}

QString tooltip_for(const QString& text) {
    QString shown = head_of(text, longest_tooltip);
    if (shown.size() < text.size()) shown += ellipsis;
    // "<qt>" makes the tooltip rich text, and escaping makes every character
    // of the text show as itself in it.
    return QStringLiteral("<qt>") + one_line(shown).toHtmlEscaped() + QStringLiteral("</qt>");
}

FittedLabel::FittedLabel(const QString& text) {
    setTextFormat(Qt::PlainText);
    set_whole_text(text);
}

void FittedLabel::set_whole_text(const QString& text) {
    whole = text;
    setAccessibleName(text);
    // Until its first resize event, the label has no width of its own to fit.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        setText(one_line(head_of(text, longest_measured)));
    } else {
        fit();
    }
}

// As wide as the whole text; as high as the label's own one line.
QSize FittedLabel::sizeHint() const {
    if (!shortened) return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(one_line(head_of(whole, longest_measured))) +
                margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize FittedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(ellipsis) + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void FittedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Until its first resize event, the label has no width of its own to fit.
    if (event->type() == QEvent::FontChange && !testAttribute(Qt::WA_PendingResizeEvent)) fit();
}

void FittedLabel::fit() {
    const QString line = one_line(whole);
    const QString shown = fitted(line, font(), contentsRect().width(), *this);
    shortened = shown != line;
    if (shown != text()) setText(shown);
    describe(this, whole, shortened);
}

FittedButton::FittedButton(const QString& caption) : whole(caption) {
    setAccessibleName(caption);
    setText(literal_caption(one_line(head_of(caption, longest_measured))));
}

// The caption never widens the button: the look's minimum width, or whatever
// the place gives it.
QSize FittedButton::sizeHint() const {
    // A fixed height needs no measuring: measuring the caption shapes it again,
    // emoji and all, each time the button is resized.
    const int height =
        minimumHeight() == maximumHeight() ? maximumHeight() : QPushButton::sizeHint().height();
    return {minimumWidth(), height};
}

QSize FittedButton::minimumSizeHint() const {
    return sizeHint();
}

void FittedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fit();
}

void FittedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // Until its first resize event, the button has no width of its own to fit.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        !testAttribute(Qt::WA_PendingResizeEvent)) {
        fit();
    }
}

void FittedButton::fit() {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QString line = one_line(whole);
    const QString shown = fitted(line, font(), room, *this);
    const QString caption = literal_caption(shown);
    if (caption != text()) setText(caption);
    describe(this, whole, shown != line);
}
