// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

class QPainter;

// The game's style: Fusion, drawing one-line texts from text shaped once.
//
// Every screen is built afresh, and QPainter::drawText shapes its text again
// at every paint; a colour emoji is even decoded from its picture at every
// shaping (Qt keeps no glyph cache for emoji scaled from a bitmap font). The
// captions of labels and buttons all pass through the style's drawItemText,
// which here draws a plain line of text from the layout shaped once per
// process, which measuring it shares (see shaped_text.h), placed and clipped
// exactly where drawText places and clips it, so the pixels are those
// drawText paints. Anything else (wrapping, justifying, a right-aligned or
// right-to-left line, a mnemonic, a line break or tab, an underlined or
// struck-out font, a disabled look) is drawn by Fusion itself.
class ShapedTextStyle : public QProxyStyle {
public:
    explicit ShapedTextStyle(QStyle* base);

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole text_role = QPalette::NoRole) const override;
};
