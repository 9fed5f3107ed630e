// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shaped_text_style.h"

#include "app/shaped_text.h"

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <memory>

namespace {

// Draws a widget's caption from a layout shaped once, or hands it to the base style. drawItemText
// first asks drawn_here, which judges by flags, font, text and painter alone, and only then
// fetches the shaped line. A refusal there, or a layout that is not a single line, passes the
// arguments on unchanged. Otherwise the pen is set, draw_line places and clips the line, and the
// pen is put back.
bool drawn_here(const QPainter& painter, int flags, bool enabled, const QString& text) {
    constexpr int elsewhere = Qt::TextWordWrap | Qt::TextWrapAnywhere |
                              Qt::TextJustificationForced | Qt::AlignJustify | Qt::AlignRight |
                              Qt::TextDontPrint | Qt::TextForceRightToLeft;
    const bool left_to_right =
        (flags & Qt::TextForceLeftToRight) != 0 || painter.layoutDirection() == Qt::LeftToRight;
    const bool mnemonic = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) != 0;
    const QFont& font = painter.font();
    // An ampersand counts only with a mnemonic flag: "Save & quit" drawn without one stays here.
    // The device must exist because drawItemText dereferences it to fetch the shaped line.
    return enabled && left_to_right && (flags & elsewhere) == 0 && shared_line(text) &&
           !(mnemonic && text.contains(u'&')) && !font.underline() && !font.overline() &&
           !font.strikeOut() && painter.device() != nullptr;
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
        // Intersecting keeps whatever clip the caller had set; replacing it could paint outside
        // that.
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
        shaped_line(text, painter->font(), *painter->device());
    if (!shaped->single) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, text_role);
        return;
    }
    const QPen saved = painter->pen();
    if (text_role != QPalette::NoRole) {
        // The new pen is solid whatever the old style was, so the NoPen test below can only stop a
        // caller that passed NoRole.
        painter->setPen(QPen(palette.brush(text_role), saved.widthF()));
    }
    if (painter->pen().style() != Qt::NoPen) draw_line(painter, rect, flags, *shaped);
    painter->setPen(saved);
}
