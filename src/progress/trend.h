// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/class_results.h"

#include <QDate>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

// The stretch of time the grown-ups look at: everything, the last four weeks,
// the last three months (both up to and including today), or the days from
// one date to another, both included.
struct Period {
    enum class Kind { all, last_four_weeks, last_three_months, between };
    Kind kind = Kind::all;
    QDate from;  // for `between`
    QDate to;    // for `between`

    // The first and the last day it covers as of `today`; two invalid dates
    // for `all`.
    std::pair<QDate, QDate> days(QDate today) const;
    // Whether a result played at `moment` (moment_of) falls in it. A result
    // whose date cannot be read falls only in `all`.
    bool holds(qint64 moment, QDate today) const;
    // "All results", "Last 4 weeks (18 Nov 2025 to 15 Dec 2025)", ...
    QString caption(QDate today) const;
};

// Of a child's `results` (indices of `from.result()`), those in `period`,
// in their order.
QList<int> in_period(const ClassResults& from, const QList<int>& results, const Period& period,
                     QDate today);

// Whether a stored result is a quiz the child gave up.
bool given_up(const StoredResult& result);
// Whether it is a finished quiz with a score the averages count: not given up,
// with a number as its score.
bool finished(const StoredResult& result);

// One week (starting on a Monday) or one calendar month of a trend.
struct TrendStep {
    QDate start;
    int finished = 0;
    int given_up = 0;
    std::optional<double> average;  // of the finished quizzes
};

// One quiz of a trend, as its chart places it.
struct TrendQuiz {
    double day = 0;  // Julian day number, the time of day as a fraction
    double score = 0;
    bool given_up = false;
};

// How a child does at one level and difficulty over a period, in figures and
// in one plain sentence. The direction comes from a line fitted through every
// finished quiz of the period (the median of the slopes between every two of
// them, so one wild quiz cannot swing it), set against how far the quizzes
// lie from that line; quizzes given up are counted apart, never as scores.
struct Trend {
    enum class Direction { improving, steady, falling, up_and_down, too_few, given_up_only };
    enum class Step { week, month };

    int level = 0;
    QString difficulty;  // as stored, one of the game's keys
    QString caption;     // "Level 2 · Beginner"
    Step step = Step::week;
    QList<TrendStep> steps;    // those with any quiz, oldest first
    QList<TrendQuiz> quizzes;  // finished and given up, oldest first
    int finished = 0;
    int given_up = 0;
    std::optional<double> best;            // the highest finished score
    std::optional<double> average;         // of every finished quiz
    std::optional<double> recent_average;  // of the last five finished quizzes
    std::optional<double> lowest;          // the lowest finished score
    // The fitted line at the first and at the last finished quiz (only when
    // there are enough quizzes for a trend).
    std::optional<double> fitted_start;
    std::optional<double> fitted_end;
    // How far the finished quizzes typically lie from the fitted line: the
    // median of their distances from it.
    double spread = 0;
    // How far the fitted change could be off by chance, given that spread
    // and how the quizzes fall in time.
    double uncertainty = 0;
    double steady_band = 0;  // changes within it are "steady"
    int weeks_played = 0;    // different weeks (Monday to Sunday) with a finished quiz
    int span = 0;            // weeks or months from first to last finished quiz, both counted
    Direction direction = Direction::too_few;
    bool gives_up_most = false;  // see gives_up_most_share
    // The class at this level and difficulty, when the open files hold other
    // children there (place_in_class).
    std::optional<double> class_median;
    int best_possible = 0;  // the level's best possible score
    QString sentence;       // "Level 2 · Beginner: improving, from about 190 to 310 over 6 weeks"
};

// A step is a month when the child's results in the period span more than
// this many days, else a week.
inline constexpr qint64 monthly_beyond_days = qint64{26} * 7;
// The smallest fitted change, in points, that is not "steady" (or a tenth of
// the average of the finished quizzes when that is more).
inline constexpr double steady_within_points = 10.0;
// A trend needs this many finished quizzes, played in this many different
// weeks.
inline constexpr int fewest_for_trend = 6;
inline constexpr int fewest_weeks_for_trend = 3;
// Above this share of its quizzes given up, and with at least this many
// given up, a level's sentence leads with it.
inline constexpr double gives_up_most_share = 0.5;
inline constexpr int fewest_given_up_for_most = 2;

// The questions of a quiz the game plays to the end.
inline constexpr int questions_a_quiz = 50;

// The best possible score of a quiz at one of the game's levels: every
// question answered at once, at one second less than the level's countdown
// (550 at 12 seconds, 700 at 15).
int best_possible_score(int level);

// The trends of a child in a period, one per game level and
// difficulty played, by level then difficulty. Results at other levels, at an
// unknown difficulty or without a readable date are left out.
// Without `with_direction` only the figures are worked out (no line, no
// direction, no sentence): what the class's view and medians need.
QList<Trend> trends_of(const ClassResults& from, const Child& child, const Period& period,
                       QDate today, bool with_direction = true);

// A score or an average as the sentences say it: rounded to a whole number.
QString whole_text(double value);

// How each child of a class does at each level and difficulty played in a
// period, beside the class: the average of their last five finished quizzes
// against the median of those averages over the children who finished a
// quiz there.
struct Standing {
    QString name;
    QString grade;    // from the age of the child's latest result; empty if none
    QString caption;  // "Level 2 · Beginner"
    int level = 0;
    QString difficulty;
    int quizzes = 0;  // finished and given up
    int finished = 0;
    int given_up = 0;
    std::optional<double> recent_average;
    std::optional<double> class_median;
    // More than `gives_up_most_share` of the quizzes there given up.
    bool gives_up_most = false;
    // Marked: an average under `well_below_share` of the median, or giving
    // up most quizzes.
    bool well_below = false;
};
inline constexpr double well_below_share = 0.8;

// Per level and difficulty (the game's key), the median of the children's
// recent averages (of their last five finished quizzes there in the period),
// over the children who finished a quiz there, and how many they are. The
// class view's medians are these.
struct ClassMedian {
    double median = 0;
    int children = 0;
};
using ClassMedians = std::map<std::pair<int, QString>, ClassMedian>;
ClassMedians class_medians(const ClassResults& from, const Period& period, QDate today);

// Where a child stands beside the class, for each of `trends` where other
// children of the open files finished a quiz at that level and difficulty:
// sets class_median and ends the sentence with "; well below the class:
// recent average 105, class median 371, out of 550" (or "well above", beyond
// `well_above_share` of the median, or "near the class" between).
void place_in_class(QList<Trend>& trends, const ClassMedians& medians);
inline constexpr double well_above_share = 1.25;

// What the class view and report say of a marked row: "Well below", "Gives
// up most", both, or nothing.
QString mark_text(const Standing& row);

// One row per child and level and difficulty, children by name (code-point
// order), a child's levels as trends_of gives them; then one row for each
// registered child with no quiz at all (its caption "No quizzes yet").
QList<Standing> class_standing(const ClassResults& from, const Period& period, QDate today);

// The school grade of the child's latest result with an age, or an empty text.
QString grade_of(const ClassResults& from, const Child& child);
