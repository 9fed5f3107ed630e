// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPaintDevice;

// One line of text shaped once per process, shared by everything that
// measures or draws it: the style draws captions from it, and labels, cells
// and fitted captions take their sizes from it.
//
// Shaping is what text costs, and a colour emoji is decoded from its picture
// at every shaping (Qt keeps no glyph cache for emoji scaled from a bitmap
// font). A label otherwise shapes its text three times for its size hints,
// fitting a caption shapes it again, and painting once more.
struct ShapedLine {
    ShapedLine(const QString& text, const QFont& font);

    // Laid out as QPainter::drawText and QFontMetrics::boundingRect lay out a
    // line they never wrap (trailing spaces count): left to right, at the
    // origin; the glyphs are kept to draw again.
    QTextLayout layout;
    qreal height = 0;  // ascent and descent, unrounded
    qreal width = 0;   // the natural width, unrounded
    bool single = true;
};

// The shaped line of `text` in `font` as drawn on `device` (at its resolution).
std::shared_ptr<const ShapedLine> shaped_line(const QString& text, const QFont& font,
                                              const QPaintDevice& device);

// Whether `text` is one line that drawText and the font metrics lay out with
// nothing more than shaping: no line break, tab or length variant, not
// empty, and short enough to keep. Only such texts are shared.
bool shared_line(const QString& text);

// What QFontMetrics(font, &device).boundingRect(0, 0, w, 2000, flags,
// text).size() gives for a `text` that shared_line accepts, with `flags`
// holding at most Qt::AlignLeft or Qt::AlignTop: the line's size rounded up.
QSize line_size(const QString& text, const QFont& font, const QPaintDevice& device);

// Whether `text` in `font` fits `width` pixels whole on `device`, as
// QFontMetrics::elidedText decides it (which returns such a text unchanged).
// False means that only elidedText can tell.
bool fits_whole(const QString& text, const QFont& font, const QPaintDevice& device, int width);

// The size a plain, one-line label of `text` in `font` on `device` takes for
// its text, its margins aside: as QLabel measures it, and measured once per
// process for a plain line of text (from its shaped line, which drawing it
// shares).
QSize text_size(const QString& text, const QFont& font, const QPaintDevice& device);
