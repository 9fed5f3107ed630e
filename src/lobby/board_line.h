// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// One result line of the leaderboard, painted as a whole: its cells stand in
// columns of widths shared with the header and the other lines, each at the
// left of its column and centred in the line's height, drawn exactly as a
// label of the same text, font, colour and margins would draw it. A full
// leaderboard would otherwise be well over a hundred labels, each built, laid
// out, polished and painted on its own at every visit of the home screen.
//
// Screen readers read every cell as the label it looks like: static text
// named by what it shows, or by the whole stored text where that is
// shortened; a shortened cell shows the whole text as its tooltip too.
class BoardLine : public QWidget {
    Q_OBJECT

public:
    struct Cell {
        QString text;  // as stored; any length, any characters
        QFont font;
        QColor colour;
        QMargins margins;
        int widest = 0;  // the most its column may give it, margins included
    };
    // What a cell shows and where: the label it stands for.
    struct Shown {
        QString text;   // on one line, shortened with "…" to its widest
        QString whole;  // the stored text
        QFont font;     // resolved for this line
        QColor colour;
        QMargins margins;
        QSize hint;  // the size a label of `text` asks for
        bool shortened = false;
    };

    explicit BoardLine(const QList<Cell>& cells);

    // The width of every column, the first at the line's left edge.
    void set_column_widths(const QList<int>& widths);

    const QList<Shown>& cells() const { return shown; }
    // Where cell `column` stands in the line: where its label would.
    QRect cell_rect(int column) const;
    // The accessible name of cell `column`, as a label's.
    QString spoken(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int column_at(QPoint point) const;
    QList<Shown> shown;
    QList<int> widths;
    int line_height = 0;
};
