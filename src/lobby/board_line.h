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

#include <utility>

// One result line of the leaderboard, painted as a whole: its cells stand in
// columns of widths shared with the header and the other lines, each at the
// left of its column and centred in the line's height, drawn exactly as a
// label of the same text, font, colour and margins would draw it. A full
// leaderboard would otherwise be well over a hundred labels, each built, laid
// out, polished and painted on its own at every visit of the home screen.
//
// Screen readers read every cell as the label it looks like, static text,
// named as a label of outside text is (FittedLabel): by its whole
// stored text, however narrow its column; a shortened cell shows the whole
// text as its tooltip too.
//
// Lines of one board made walkable (walk_lines) also take the keyboard focus,
// which draws nothing on them: the first is reached with Tab, the arrow keys
// go on to the others, and a reader reads the focused line by its accessible
// name (each cell with its column's name, as the board makes it).
class BoardLine : public QWidget {
    Q_OBJECT

public:
    struct Cell {
        Cell(QString shown, const QFont& look, QColor shade, QMargins around, int most,
             QString cut_from = {})
            : text(std::move(shown)),
              font(look),
              colour(shade),
              margins(around),
              widest(most),
              whole(std::move(cut_from)) {}

        QString text;  // as stored; any length, any characters
        QFont font;
        QColor colour;
        QMargins margins;
        int widest = 0;  // the most its column may give it, margins included
        // What the text was cut from, where it already is a shortening (a
        // long name cut to its first characters); empty where it is not.
        QString whole;
    };
    // What a cell shows and where: the label it stands for.
    struct Shown {
        QString text;   // on one line, shortened with "…" to its widest
        QString whole;  // the stored text, before any shortening
        QFont font;     // resolved for this line
        QColor colour;
        QMargins margins;
        QSize hint;  // the size a label of `text` asks for
        bool shortened = false;
    };

    explicit BoardLine(const QList<Cell>& cells);

    // The width every column asks for, the first at the line's left edge (the
    // line's size hint), and the least each may be given (its minimum size
    // hint; what it asks for when not given). The columns are drawn at the
    // widths they ask for until show_columns says otherwise.
    void set_column_widths(const QList<int>& wanted, const QList<int>& least = {});
    // Draws the columns at `drawn`: a cell whose column is narrower than its
    // text is shortened with "…", as a stored text too long for any column is.
    void show_columns(const QList<int>& drawn);

    const QList<Shown>& cells() const { return shown; }
    // Where cell `column` stands in the line: where its label would.
    QRect cell_rect(int column) const;
    // The accessible name of cell `column`: its whole text, as a fitted
    // label's.
    QString spoken(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    int column_at(QPoint point) const;
    QList<Cell> given;
    QList<Shown> natural;  // each cell as it shows within its widest
    QList<Shown> shown;
    QList<int> wanted;
    QList<int> least;
    QList<int> widths;  // as drawn
    int line_height = 0;
};

// Makes `lines` (siblings, in their order on screen) one walkable board: Tab
// reaches the first, Up and Down, Home and End move among them.
void walk_lines(const QList<BoardLine*>& lines);

// The widths of columns that ask for `wanted` pixels when `room` is less than
// they need together: the columns in `order` give up width in turn, each down
// to its `least`, until the rest fits. Columns not in `order` never give up.
// Where even that does not fit, every column in `order` is at its least.
QList<int> yield_widths(const QList<int>& wanted, const QList<int>& least, const QList<int>& order,
                        int room);

// Keeps `lines` (a header and the lines under it) at the same column widths as
// they are resized: the widths yield_widths gives for the narrowest of them.
// Lives as long as the first line.
void share_columns(const QList<BoardLine*>& lines, const QList<int>& wanted,
                   const QList<int>& least, const QList<int>& order);
