// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shaped_text_style.h"

#include "app/remembered.h"

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// One line laid out as drawText lays it out: left to right, aligned left in a
// line too wide to ever wrap, at the origin, its glyphs kept to draw again.
struct ShapedLine {
    ShapedLine(const QString& text, const QFont& font) : layout(text, font) {
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        // Unrounded, as drawText measures a line to place it.
        height = line.ascent() + line.descent();
        width = line.naturalTextWidth();
        single = !layout.createLine().isValid();
        layout.endLayout();
    }
    QTextLayout layout;
    qreal height = 0;
    qreal width = 0;
    bool single = true;
};

// Shared with the memory, so it lives on while drawn even if the memory starts
// afresh meanwhile.
std::shared_ptr<const ShapedLine> shaped_line(const QString& text, const QFont& font, int dpi) {
    // Enough for every caption and several screens of names; a file with many
    // different names only starts the memory afresh.
    static Remembered<TextKey, std::shared_ptr<const ShapedLine>> shaped(1024);
    return shaped({text, font, dpi},
                  [&] { return std::make_shared<const ShapedLine>(text, font); });
}

// What drawText would do more with than lay out one line: turn characters into
// spaces or line breaks, or read length variants.
bool one_plain_line(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return code == u'\n' || code == u'\r' || code == u'\t' || code == 0x9c || code == 0x2028 ||
               code == 0x2029;
    });
}

bool drawn_here(const QPainter& painter, int flags, bool enabled, const QString& text) {
    // Long texts are rare and costly to keep.
    constexpr qsizetype longest_remembered = 200;
    constexpr int elsewhere = Qt::TextWordWrap | Qt::TextWrapAnywhere |
                              Qt::TextJustificationForced | Qt::AlignJustify | Qt::AlignRight |
                              Qt::TextDontPrint | Qt::TextForceRightToLeft;
    const bool left_to_right =
        (flags & Qt::TextForceLeftToRight) != 0 || painter.layoutDirection() == Qt::LeftToRight;
    const bool mnemonic = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) != 0;
    const QFont& font = painter.font();
    return enabled && left_to_right && (flags & elsewhere) == 0 && !text.isEmpty() &&
           text.size() <= longest_remembered && !(mnemonic && text.contains(u'&')) &&
           one_plain_line(text) && !font.underline() && !font.overline() && !font.strikeOut() &&
           painter.device() != nullptr;
}

// Draws the line where drawText draws it in `rect` with `flags`, clipped to
// `rect` when it does not fit, as drawText clips it.
void draw_line(QPainter* painter, const QRect& rect, int flags, const ShapedLine& shaped) {
    const QRectF room(rect);
    qreal top = 0;
    if (flags & Qt::AlignBottom) {
        top = room.height() - shaped.height;
    } else if (flags & Qt::AlignVCenter) {
        top = (room.height() - shaped.height) / 2;
    }
    const bool centred = (flags & Qt::AlignHCenter) != 0;
    const qreal bounds_left = centred ? (room.width() - shaped.width) / 2 : 0;
    const QRectF bounds(room.x() + bounds_left, room.y() + top, shaped.width, shaped.height);
    const bool clip = !(flags & Qt::TextDontClip) && !room.contains(bounds);
    if (clip) {
        painter->save();
        painter->setClipRect(room, Qt::IntersectClip);
    }
    const QTextLine line = shaped.layout.lineAt(0);
    const qreal left = centred ? (room.width() - line.horizontalAdvance()) / 2 : 0;
    line.draw(painter, QPointF(room.x() + left, room.y() + top));
    if (clip) painter->restore();
}

}  // namespace

ShapedTextStyle::ShapedTextStyle(QStyle* base) : QProxyStyle(base) {}

void ShapedTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                   const QPalette& palette, bool enabled, const QString& text,
                                   QPalette::ColorRole text_role) const {
    if (!drawn_here(*painter, flags, enabled, text)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, text_role);
        return;
    }
    const std::shared_ptr<const ShapedLine> shaped =
        shaped_line(text, painter->font(), painter->device()->logicalDpiY());
    if (!shaped->single) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, text_role);
        return;
    }
    const QPen saved = painter->pen();
    if (text_role != QPalette::NoRole) {
        painter->setPen(QPen(palette.brush(text_role), saved.widthF()));
    }
    if (painter->pen().style() != Qt::NoPen) draw_line(painter, rect, flags, *shaped);
    painter->setPen(saved);
}
