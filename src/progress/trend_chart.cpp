// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/trend_chart.h"

#include "app/theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

namespace {

// One colour channel, from 0 to 1, with the sRGB curve undone: a straight line near black and a
// power above it. luminance needs such linear values, as the stored channels cannot be added up as
// light.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1, whatever the hue between them.
double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// A month counts with its own length, so the middle that step_middle works out from it is right
// for February too: 28 days put it 14 days after the first.
double step_length(const Trend& trend, QDate start) {
    return trend.step == Trend::Step::week ? 7.0 : static_cast<double>(start.daysInMonth());
}

// Where a step's average is placed: the middle of its week or month.
double step_middle(const Trend& trend, const TrendStep& step) {
    // Julian days, the same scale as TrendQuiz::day, so averages and quiz dots share one time
    // axis. A week's middle is 3.5 days after the start of its Monday.
    return static_cast<double>(step.start.toJulianDay()) + step_length(trend, step.start) / 2;
}

// A round interval for about `ticks` ticks up to `top`: 1, 2 or 5 times a
// power of ten.
double tick_interval(double top, int ticks) {
    // A top below 1 counts as 1, since the logarithm of 0 below would give no usable power.
    const double rough = std::max(top, 1.0) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double times : {1.0, 2.0, 5.0}) {
        // The smallest round number that is not under the rough one wins. A top of 700 with 3
        // ticks gives a rough 233.3 and a power of 100: 100 and 200 are too small, so the interval
        // is 500.
        if (power * times >= rough) return power * times;
    }
    // Reached when the rough interval is above 5 times the power. A top of 550 with 6 ticks gives
    // 91.7 and a power of 10, where even 50 is too small, so the interval is 100.
    return power * 10;
}

QString day_words(double day) {
    // Rounds down, as the fraction is the time of day: a quiz played late in the evening keeps its
    // own date.
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(day)))
        .toString(QStringLiteral("dd MMM yyyy"));
}

}  // namespace

// The colours go in by position alone: two of them swapped here or in print_palette would still
// compile and only show as a wrongly coloured chart.
ChartPalette screen_palette() {
    return {QColor(QStringLiteral("#242424")), QColor(QStringLiteral("#FFFFFF")),
            QColor(QStringLiteral("#4FC3F7")), QColor(QStringLiteral("#E0604A")),
            QColor(QStringLiteral("#DCE4EE")), QColor(QStringLiteral("#4A4A4A"))};
}

ChartPalette print_palette() {
    return {QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#000000")),
            QColor(QStringLiteral("#1565C0")), QColor(QStringLiteral("#E65100")),
            QColor(QStringLiteral("#000000")), QColor(QStringLiteral("#BDBDBD"))};
}

// The larger luminance is put on top, so the order of the two colours does not matter. The added
// 0.05 keeps the divisor above 0: black and white give 1.05 / 0.05 = 21, equal colours give 1.
double contrast_ratio(const QColor& a, const QColor& b) {
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

// Used for the tooltip as well as the accessible name, so it must make sense without the chart, as
// in "Week of 17 Nov 2025: average 212 of 3 finished quizzes, 1 given up".
QString step_words(const Trend& trend, const TrendStep& step) {
    const QString when =
        trend.step == Trend::Step::week
            ? QStringLiteral("Week of %1").arg(step.start.toString(QStringLiteral("dd MMM yyyy")))
            : step.start.toString(QStringLiteral("MMMM yyyy"));
    QString words = when + QStringLiteral(": ");
    if (step.average) {
        words +=
            QStringLiteral("average %1 of %2")
                .arg(whole_text(*step.average))
                .arg(step.finished == 1 ? QStringLiteral("1 finished quiz")
                                        : QStringLiteral("%1 finished quizzes").arg(step.finished));
    } else {
        words += QStringLiteral("no quiz finished");
    }
    // Added after either wording, so a step with nothing but abandoned quizzes reads "no quiz
    // finished, 2 given up".
    if (step.given_up > 0) words += QStringLiteral(", %1 given up").arg(step.given_up);
    return words;
}

// Works out the ranges first, then the axes, then the series with their points. `most_labels`
// limits the date labels and must not be 0, as it is a divisor; at 4 or fewer the date axis also
// loses its title. `mark_size` scales marks and lines but not the font. The chart is returned
// without a parent, so the caller has to hand it on or delete it.
QChart* make_trend_chart(const Trend& trend, const ChartPalette& palette, const QFont& font,
                         int most_labels, double mark_size) {
    auto* chart = new QChart();
    chart->setBackgroundBrush(palette.background);
    chart->setPlotAreaBackgroundBrush(palette.background);
    chart->setPlotAreaBackgroundVisible(true);
    // Room on the right for half of a date label centred on the axis's end:
    // the last label is never cut.
    const int half_label = QFontMetrics(font).horizontalAdvance(QStringLiteral("00 MMM 00")) / 2;
    chart->setMargins(QMargins(4, 4, 4 + half_label, 4));
    chart->legend()->setLabelColor(palette.text);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);

    // The stretch the points take, in days and in score.
    double first = 0;
    double last = 0;
    double highest = 0;
    bool any = false;
    // `any` tells the first point from the later ones. Without it the starting 0 would win every
    // std::min and stretch the axis back to Julian day 0.
    auto take = [&](double day, double score) {
        first = any ? std::min(first, day) : day;
        last = any ? std::max(last, day) : day;
        highest = std::max(highest, score);
        any = true;
    };
    for (const TrendQuiz& quiz : trend.quizzes) take(quiz.day, quiz.given_up ? 0 : quiz.score);
    // The middles of the steps count as well, because the averages are drawn there: after a single
    // quiz on a Monday, the week's average lies days to the right of it. The score of 0 leaves
    // `highest` alone.
    for (const TrendStep& step : trend.steps) take(step_middle(trend, step), 0);
    // With no points the axis still needs a stretch of some length, so it takes the last seven
    // days.
    if (!any) {
        const double today = static_cast<double>(QDate::currentDate().toJulianDay());
        first = today - 7;
        last = today;
    }
    // Room around the points: a dot is never cut in half at an edge.
    const double day_room = std::max(1.0, (last - first) * 0.04);
    // Rounded outwards to whole days, so the casts to qint64 further down drop nothing.
    const double lowest_day = std::floor(first - day_room);
    const double highest_day = std::ceil(last + day_room);
    // The score axis runs to the level's best possible score, so a low score
    // looks low; only a score the game would not give goes beyond it. A
    // small chart (few date labels) has room for fewer score labels too.
    const int ticks = most_labels <= 4 ? 3 : 6;
    double interval = tick_interval(highest, ticks);
    // Leaves at least 8% above the highest score and ends on a full interval: 620 with 6 ticks has
    // an interval of 200, and 669.6 is rounded up to 800.
    double top = std::ceil(highest * 1.08 / interval) * interval;
    // The interval has to be worked out again for the new top. A best possible score of 550 with 6
    // ticks gives labels every 100, with the axis running on past 500.
    if (trend.best_possible > 0 && highest <= trend.best_possible) {
        top = trend.best_possible;
        interval = tick_interval(top, ticks);
    }

    auto* time_axis = new QCategoryAxis();
    // Puts each label at its own date. By default the axis would centre it in the stretch between
    // two values.
    time_axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time_axis->setRange(lowest_day, highest_day);
    // Labels at the starts of weeks (Mondays) or months, spread evenly;
    // each start is another day, and the year is shown when two could
    // share a day and month.
    QList<QDate> starts;
    const QDate from = QDate::fromJulianDay(static_cast<qint64>(lowest_day));
    const QDate to = QDate::fromJulianDay(static_cast<qint64>(highest_day));
    // The first Monday after the left edge: dayOfWeek runs from 1 for Monday to 7 for Sunday, so a
    // Wednesday adds 5 days. A Monday would add 7 and skip itself, which the next line puts right.
    // Months begin with the one after the month holding the left edge.
    QDate start = trend.step == Trend::Step::week
                      ? from.addDays(8 - from.dayOfWeek())
                      : QDate(from.year(), from.month(), 1).addMonths(1);
    if (trend.step == Trend::Step::week && from.dayOfWeek() == 1) start = from;
    for (; start <= to;
         start = trend.step == Trend::Step::week ? start.addDays(7) : start.addMonths(1)) {
        starts.append(start);
    }
    // Divides rounding up, so the limit is kept: 20 starts and 8 labels give every third start, 7
    // labels in all. The maximum keeps the step at 1 when there are no starts.
    const qsizetype every = std::max<qsizetype>(1, (starts.size() + most_labels - 1) / most_labels);
    // The axis needs every label to be a different text, so the year joins in before a day and
    // month could come round again, and also when the stretch crosses a New Year.
    const bool years = to.toJulianDay() - from.toJulianDay() > 300 || from.year() != to.year();
    const QString format = trend.step == Trend::Step::month ? QStringLiteral("MMM yyyy")
                           : years                          ? QStringLiteral("dd MMM yy")
                                                            : QStringLiteral("dd MMM");
    for (qsizetype i = 0; i < starts.size(); i += every) {
        time_axis->append(starts.at(i).toString(format),
                          static_cast<double>(starts.at(i).toJulianDay()));
    }
    auto* score_axis = new QValueAxis();
    // Begins a little below 0, so the marks of quizzes given up, which sit at 0, are drawn whole.
    // A top of 550 gives -33 to 566.5.
    score_axis->setRange(-top * 0.06, top * 1.03);
    score_axis->setTickType(QValueAxis::TicksDynamic);
    // Counts the ticks from 0 and not from the range's negative lower end, so the labels are round
    // multiples of the interval.
    score_axis->setTickAnchor(0);
    score_axis->setTickInterval(interval);
    score_axis->setLabelFormat(QStringLiteral("%d"));
    score_axis->setTitleText(QStringLiteral("Score"));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(time_axis), static_cast<QAbstractAxis*>(score_axis)}) {
        axis->setLabelsFont(font);
        axis->setLabelsColor(palette.text);
        axis->setTitleBrush(palette.text);
        axis->setTitleFont(font);
        axis->setGridLineColor(palette.grid);
        axis->setLinePenColor(palette.grid);
    }
    if (most_labels > 4) time_axis->setTitleText(QStringLiteral("Date played"));
    // Both axes must be on the chart before the loop below attaches the series to them.
    chart->addAxis(time_axis, Qt::AlignBottom);
    chart->addAxis(score_axis, Qt::AlignLeft);

    // Above this limit no finished quiz is drawn singly, and the marks for quizzes given up stand
    // for whole steps.
    const bool dots = trend.quizzes.size() <= most_quiz_dots;
    auto* gave_up = new QScatterSeries();
    // Each wording must keep the words "given up": the hover code in show_trend knows this series
    // by them.
    gave_up->setName(dots ? QStringLiteral("Quiz given up")
                     : trend.step == Trend::Step::week
                         ? QStringLiteral("Week with a quiz given up")
                         : QStringLiteral("Month with a quiz given up"));
    gave_up->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    gave_up->setMarkerSize(10 * mark_size);
    gave_up->setColor(palette.given_up);
    gave_up->setBorderColor(palette.given_up);
    auto* quizzes = new QScatterSeries();
    quizzes->setName(QStringLiteral("Finished quiz"));
    quizzes->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    quizzes->setMarkerSize(7 * mark_size);
    quizzes->setColor(palette.finished);
    quizzes->setBorderColor(palette.finished);
    auto* average = new QLineSeries();
    average->setName(trend.step == Trend::Step::week ? QStringLiteral("Average per week")
                                                     : QStringLiteral("Average per month"));
    QPen pen(palette.average);
    pen.setWidthF(3 * mark_size);
    average->setPen(pen);
    average->setMarkerSize(8 * mark_size);

    QList<QPointF> given_points;
    QList<QPointF> quiz_points;
    if (dots) {
        for (const TrendQuiz& quiz : trend.quizzes) {
            (quiz.given_up ? given_points : quiz_points)
                .append(QPointF(quiz.day, quiz.given_up ? 0 : quiz.score));
        }
    } else {
        // The least distance between two marks, in days, so that a long period never fills the
        // zero line with overlapping squares.
        const double least_apart = (highest_day - lowest_day) / most_given_up_marks;
        for (const TrendStep& step : trend.steps) {
            if (step.given_up == 0) continue;
            const double middle = step_middle(trend, step);
            // Compares with the last mark kept, which relies on the steps being oldest first. A
            // step too close to it gets no mark of its own.
            if (given_points.isEmpty() || middle - given_points.last().x() >= least_apart) {
                given_points.append(QPointF(middle, 0));
            }
        }
    }
    QList<QPointF> average_points;
    for (const TrendStep& step : trend.steps) {
        // Steps without a finished quiz add no point, so the line runs straight from one neighbour
        // to the next instead of dropping to 0.
        if (step.average) average_points.append(QPointF(step_middle(trend, step), *step.average));
    }
    // The class median at this level, a dashed line across the plot.
    QLineSeries* median = nullptr;
    if (trend.class_median) {
        median = new QLineSeries();
        // show_trend compares this exact name to tell the median from the average line.
        median->setName(QStringLiteral("Class median"));
        QPen dashed(palette.text);
        dashed.setWidthF(1.5 * mark_size);
        dashed.setStyle(Qt::DashLine);
        median->setPen(dashed);
    }
    // The average first, so that each quiz's mark is drawn over its line
    // and points, not hidden under them.
    QList<QAbstractSeries*> all{average};
    // The chart owns only the series added to it, so one without points is deleted here. Leaving
    // it out also keeps its entry from the legend.
    if (!given_points.isEmpty())
        all.append(gave_up);
    else
        delete gave_up;
    if (!quiz_points.isEmpty())
        all.append(quizzes);
    else
        delete quizzes;
    if (median != nullptr) all.append(median);
    // addSeries hands the series to the chart and has to come before attachAxis. Each series needs
    // both axes, or its points would not be placed by day and score.
    for (QAbstractSeries* series : all) {
        chart->addSeries(series);
        series->attachAxis(time_axis);
        series->attachAxis(score_axis);
    }
    if (all.contains(gave_up)) gave_up->replace(given_points);
    if (all.contains(quizzes)) quizzes->replace(quiz_points);
    // Decided by the full number of averages, before they are thinned for drawing.
    average->setPointsVisible(average_points.size() <= most_average_marks);
    average->replace(thinned(average_points, lowest_day, highest_day, most_line_columns));
    if (median != nullptr && trend.class_median) {
        median->replace(
            {QPointF(lowest_day, *trend.class_median), QPointF(highest_day, *trend.class_median)});
    }
    chart->legend()->setVisible(any);
    return chart;
}

TrendChart::TrendChart(QWidget* parent) : QChartView(parent) {
    // Takes the focus by Tab and by click; without it focusInEvent and keyPressEvent would not be
    // reached.
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
    // A clear mark when the keyboard is here, as on the window's tables.
    setStyleSheet(focus_mark_sheet(QStringLiteral("QChartView")));
    // Gives the view a chart and a `mark` from the start, which the other methods use without
    // checking for null.
    show_trend(nullptr, QString());
}

// Keeps its own copy of the trend, as hovering and the keys read it long after this call. The new
// chart is fully built and connected before it replaces the old one. A null `trend` gives a chart
// with only a title, and `shown` without steps, so the keys that choose a step do nothing.
void TrendChart::show_trend(const Trend* trend, const QString& sentences) {
    has_trend = trend != nullptr;
    shown = trend != nullptr ? *trend : Trend{};
    // No step is chosen yet; focusInEvent looks for this value.
    step = -1;
    QFont font = this->font();
    font.setPointSize(9);
    QChart* made = nullptr;
    if (has_trend) {
        made = make_trend_chart(shown, screen_palette(), font);
    } else {
        // Nothing to draw: a sentence says why, never an empty plot.
        made = new QChart();
        made->setBackgroundBrush(screen_palette().background);
        QFont larger = font;
        larger.setPointSize(11);
        made->setTitleFont(larger);
        made->setTitleBrush(screen_palette().text);
        made->setTitle(sentences.isEmpty() ? QStringLiteral("No quizzes to draw.") : sentences);
        made->legend()->setVisible(false);
    }
    // The ring round the chosen step. It belongs to the chart and goes with it, so each chart gets
    // a new one.
    mark = new QScatterSeries();
    mark->setName(QStringLiteral("Chosen"));
    mark->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    mark->setMarkerSize(18);
    mark->setColor(Qt::transparent);
    QPen ring(screen_palette().text);
    ring.setWidthF(2.5);
    mark->setPen(ring);
    // Added after the other series, so the ring is drawn over them. The chart must hold it before
    // its axes can be attached and its legend entry looked up.
    made->addSeries(mark);
    for (QAbstractAxis* axis : made->axes()) mark->attachAxis(axis);
    // The ring is no data, so its entry is hidden, and entries() leaves it out too: the number
    // keys count only what the legend lists.
    made->legend()->markers(mark).first()->setVisible(false);
    for (QLegendMarker* entry : made->legend()->markers()) {
        if (entry->series() == mark) continue;
        connect(entry, &QLegendMarker::clicked, this, [this, entry] { toggle(entry); });
    }
    for (QAbstractSeries* series : made->series()) {
        auto* points = qobject_cast<QXYSeries*>(series);
        if (points == nullptr || points == mark) continue;
        connect(points, &QXYSeries::hovered, this, [this, points](const QPointF& at, bool over) {
            if (!over) return;
            QString words;
            // Must be asked before the test for a line, since the median is a QLineSeries too. The
            // series exists only when the trend has a class median, so the value can be read here.
            if (points->name() == QLatin1String("Class median")) {
                words = QStringLiteral("Class median %1").arg(whole_text(*shown.class_median));
            } else if (qobject_cast<QLineSeries*>(points) != nullptr) {
                // The step whose middle is nearest.
                int nearest = -1;
                // The pointer may be anywhere along the line between two points, so the place
                // reported need not be that of a step.
                for (int i = 0; i < shown.steps.size(); ++i) {
                    if (nearest < 0 ||
                        std::abs(step_middle(shown, shown.steps.at(i)) - at.x()) <
                            std::abs(step_middle(shown, shown.steps.at(nearest)) - at.x())) {
                        nearest = i;
                    }
                }
                if (nearest >= 0) words = step_text(nearest);
            } else {
                // Finds the quiz of the same kind nearest in time; the score plays no part, and of
                // two equally near the earlier in the list stays. A `best` below 0 means none has
                // been found yet.
                const bool gave_up = points->name().contains(QStringLiteral("given up"));
                double best = -1;
                for (const TrendQuiz& quiz : shown.quizzes) {
                    if (quiz.given_up != gave_up) continue;
                    const double distance = std::abs(quiz.day - at.x());
                    if (best < 0 || distance < best) {
                        best = distance;
                        words = gave_up
                                    ? QStringLiteral("%1: quiz given up").arg(day_words(quiz.day))
                                    : QStringLiteral("%1: %2").arg(day_words(quiz.day),
                                                                   whole_text(quiz.score));
                    }
                }
            }
            if (words.isEmpty()) return;
            QToolTip::showText(QCursor::pos(), words, this);
            emit point_told(words);
        });
    }
    // setChart does not delete the chart it replaces, so that is done here, after the swap. Its
    // series and legend entries go with it, and so do the connections made to them.
    QChart* old = chart();
    setChart(made);
    delete old;
    setAccessibleName(has_trend ? QStringLiteral("Chart of %1").arg(shown.caption)
                                : QStringLiteral("Chart"));
    setAccessibleDescription(sentences);
    // The drawing inside has the same name, not none.
    viewport()->setAccessibleName(accessibleName());
}

// The border is as wide without the focus as with it, only transparent, so the contents do not
// move when the focus comes or goes.
QString focus_mark_sheet(const QString& type) {
    return QStringLiteral(
               "%1 { border: 2px solid transparent; } %1:focus { border: 2px solid %2; }")
        .arg(type, theme::text);
}

// An index outside the steps, such as the -1 of no choice, gives an empty text.
QString TrendChart::step_text(int index) const {
    if (index < 0 || index >= shown.steps.size()) return {};
    return step_words(shown, shown.steps.at(index));
}

// Callers may pass an index past either end: with 5 steps, Right on the last asks for 5 and stays
// at 4. The check for no steps must come first, as std::clamp may not be given an upper bound
// below its lower one.
void TrendChart::choose_step(int index) {
    if (shown.steps.isEmpty()) return;
    step = std::clamp(index, 0, static_cast<int>(shown.steps.size()) - 1);
    const TrendStep& chosen = shown.steps.at(step);
    // A step without an average has its ring at 0, on the line where quizzes given up are marked.
    mark->replace({QPointF(step_middle(shown, chosen), chosen.average.value_or(0))});
    // The chart keeps the focus: its name changing is what a screen reader
    // speaks of it, so the point reached is in its name.
    const QString words = step_text(step);
    setAccessibleName(QStringLiteral("Chart of %1. %2").arg(shown.caption, words));
    viewport()->setAccessibleName(accessibleName());
    emit point_told(words);
}

// In the order in which make_trend_chart added the series, so the average comes first and a series
// left out moves the later ones up.
QList<QLegendMarker*> TrendChart::entries() const {
    QList<QLegendMarker*> listed;
    for (QLegendMarker* entry : chart()->legend()->markers()) {
        if (entry->series() != mark) listed.append(entry);
    }
    return listed;
}

// A number beyond the listed entries is ignored, such as key 3 on a chart with only two.
void TrendChart::toggle_series(int index) {
    const QList<QLegendMarker*> listed = entries();
    if (index >= 0 && index < listed.size()) toggle(listed.at(index));
}

// Reached from a click on the legend and from the number keys, so both dim the entry and announce
// the change alike.
void TrendChart::toggle(QLegendMarker* entry) {
    QAbstractSeries* series = entry->series();
    series->setVisible(!series->isVisible());
    // A hidden series hides its entry too: keep it, dimmed, to click again.
    entry->setVisible(true);
    // The alpha is set outright and not multiplied, so showing a series again brings back its full
    // colour however often it was toggled.
    const double alpha = series->isVisible() ? 1.0 : 0.35;
    auto dim = [alpha](QColor colour) {
        colour.setAlphaF(alpha);
        return colour;
    };
    QBrush label = entry->labelBrush();
    label.setColor(dim(label.color()));
    entry->setLabelBrush(label);
    // The entry draws its mark in its series' colours, unseen while hidden.
    if (auto* points = qobject_cast<QXYSeries*>(series)) {
        points->setColor(dim(points->color()));
        // A scatter series keeps its border colour apart from its fill, so setColor alone would
        // leave a bright outline in the legend.
        if (auto* dots = qobject_cast<QScatterSeries*>(points)) {
            dots->setBorderColor(dim(dots->borderColor()));
        }
    }
    emit point_told(series->isVisible() ? QStringLiteral("%1: shown").arg(series->name())
                                        : QStringLiteral("%1: hidden").arg(series->name()));
}

// Starts at the latest step, but only when none is chosen: coming back to the chart keeps the
// point reached before.
void TrendChart::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    if (step < 0 && !shown.steps.isEmpty()) choose_step(static_cast<int>(shown.steps.size()) - 1);
}

// The arrows rely on choose_step to stop at the ends. From -1, with nothing chosen, both of them
// lead to the first step.
void TrendChart::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            choose_step(step - 1);
            break;
        case Qt::Key_Right:
            choose_step(step + 1);
            break;
        case Qt::Key_Home:
            choose_step(0);
            break;
        case Qt::Key_End:
            choose_step(static_cast<int>(shown.steps.size()) - 1);
            break;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
            // The key codes of the digits follow one another, so key 2 gives index 1.
            toggle_series(event->key() - Qt::Key_1);
            break;
        default:
            // Other keys keep their usual effect in the view; returning here leaves it to the base
            // class whether the event is accepted.
            QChartView::keyPressEvent(event);
            return;
    }
    event->accept();
}
