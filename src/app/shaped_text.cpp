// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shaped_text.h"

#include "app/remembered.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QTextOption>

#include <algorithm>
#include <cmath>

ShapedLine::ShapedLine(const QString& text, const QFont& font) : layout(text, font) {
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

std::shared_ptr<const ShapedLine> shaped_line(const QString& text, const QFont& font,
                                              const QPaintDevice& device) {
    // Enough for every caption and several screens of names; a file with many
    // different names only starts the memory afresh. Shared with the memory,
    // so a line lives on while drawn even if the memory starts afresh.
    static Remembered<TextKey, std::shared_ptr<const ShapedLine>> shaped(4096);
    // A font carries the resolution it is measured at, which its comparison
    // leaves out: the key holds it.
    return shaped({text, font, device.logicalDpiY()},
                  [&] { return std::make_shared<const ShapedLine>(text, QFont(font, &device)); });
}

bool shared_line(const QString& text) {
    return !text.isEmpty() && text.size() <= longest_remembered_text &&
           std::none_of(text.cbegin(), text.cend(), [](QChar c) {
               const char16_t code = c.unicode();
               return code == u'\n' || code == u'\r' || code == u'\t' || code == 0x9c ||
                      code == 0x2028 || code == 0x2029;
           });
}

QSize line_size(const QString& text, const QFont& font, const QPaintDevice& device) {
    const std::shared_ptr<const ShapedLine> line = shaped_line(text, font, device);
    return {int(std::ceil(line->width)), int(std::ceil(line->height))};
}

bool fits_whole(const QString& text, const QFont& font, const QPaintDevice& device, int width) {
    const std::shared_ptr<const ShapedLine> line = shaped_line(text, font, device);
    return line->single && line->width <= width;
}

QSize text_size(const QString& text, const QFont& font, const QPaintDevice& device) {
    if (shared_line(text) && !text.isRightToLeft()) return line_size(text, font, device);
    return QFontMetrics(font, &device).boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size();
}
