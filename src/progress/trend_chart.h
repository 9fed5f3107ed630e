// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/trend.h"

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QChart;
class QLegendMarker;
class QScatterSeries;

// The colours of a trend's chart over its background: the average of each
// week or month as a line, each finished quiz as a dot, each quiz given up as
// a square on the floor of the plot, never as a score.
struct ChartPalette {
    QColor background;  // of the plot
    QColor average;
    QColor finished;
    QColor given_up;
    QColor text;
    QColor grid;
};
// On the window's dark plot; on paper, in colour or black and white.
ChartPalette screen_palette();
ChartPalette print_palette();

// The contrast of two colours as WCAG 2 measures it, 1 to 21.
double contrast_ratio(const QColor& a, const QColor& b);

// Beyond this many quizzes a chart shows the averages (and the steps with
// quizzes given up) without a dot for each quiz.
inline constexpr int most_quiz_dots = 600;
// Beyond this many weeks or months the average's line has no mark on each
// step: the marks would run together into a band, and drawing thousands of
// them costs more than the rest of the chart.
inline constexpr int most_average_marks = 150;
// At most this many marks for the steps with a quiz given up, spread over the
// time axis: a step's mark is left out when the one drawn before lies within
// 1/most_given_up_marks of the axis. The marks are wider than that on a plot
// up to 2 000 pixels wide, so a run of them still reads as one band and
// every stretch without one stays open; thousands of them cost more to
// place and draw than the rest of the chart.
inline constexpr int most_given_up_marks = 400;
// A line of more steps than twice this keeps, of the steps in each
// 1/most_line_columns of the time axis, only the lowest and the highest: on a
// plot up to 1 200 pixels wide, as the window's and a printed page's are, a
// column is at most the line's width, so it draws the same shape and every
// peak, in a fraction of the time.
inline constexpr int most_line_columns = 400;

// Where a trend's chart is drawn: x in days (Julian day numbers, the time of
// day as a fraction), y as score. Answers the chart made for `trend` in
// `palette` (the caller owns it). The date labels are at the starts of
// steps, at most `most_labels` of them, and never two alike; both axes leave
// room around the points so none is cut at the plot's edge.
// Marks are `mark_size` times their size on screen.
QChart* make_trend_chart(const Trend& trend, const ChartPalette& palette, const QFont& font,
                         int most_labels = 6, double mark_size = 1.0);

// A style sheet for widgets of `type` (a class name): a 2 px border in the
// theme's text colour while the widget has the keyboard focus, a transparent
// one of the same width otherwise, so nothing moves as the focus comes.
QString focus_mark_sheet(const QString& type);

// The chart of one trend in the window: its data table's rows as points a
// keyboard walks (Left, Right, Home, End) and a mouse hovers, each told in
// words on `point_told`; its accessible description is the sentences it was
// given. A click on a legend entry, or its number key (1, 2, 3 in the
// legend's order: the average, then quizzes given up and finished), hides
// that series or shows it again: the entry stays, dimmed while its series is
// hidden, and `point_told` says which.
class TrendChart : public QChartView {
    Q_OBJECT
public:
    explicit TrendChart(QWidget* parent = nullptr);

    // Shows `trend` (none: an empty plot) described by `sentences`.
    void show_trend(const Trend* trend, const QString& sentences);
    // The step the keyboard is on, -1 for none.
    int current_step() const { return step; }
    // The words for a step of the trend shown, as the data table says them.
    QString step_text(int index) const;
    // Hides the series at `index` in the legend's order, or shows it again.
    void toggle_series(int index);

signals:
    void point_told(const QString& words);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void choose_step(int index);
    void toggle(QLegendMarker* marker);
    // The legend's entries, in its order, without the keyboard's ring.
    QList<QLegendMarker*> entries() const;

    Trend shown;
    bool has_trend = false;
    int step = -1;
    QScatterSeries* mark = nullptr;
};

// The words for one step of a trend: "Week of 03 Mar 2025: average 190 of 2
// finished quizzes, 1 given up".
QString step_words(const Trend& trend, const TrendStep& step);
