// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label whose size hints come from the one memory of measured text (see
// text_size in shaped_text.h), shared with every label of the same text and
// font. Each screen is built afresh, and most of its labels show a text some
// earlier label showed already (the captions, a leaderboard's "FINISHED").
// Measuring a text shapes it, three times per label, and a colour emoji is
// decoded from its picture at every shaping (Qt keeps no glyph cache for emoji
// scaled from a bitmap font); measured once, a text stays measured. Only a
// label whose hints are its text's bounds and its contents margins shares
// them; any other measures itself.
class MeasuredLabel : public QLabel {
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize remembered_hint() const;
    bool plain() const;
};
