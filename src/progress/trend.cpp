// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/trend.h"

#include "lobby/player_rules.h"
#include "quiz/difficulty.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <QSet>

namespace {

// Turns stored results into one trend per level and difficulty for a child, and the trends of the
// whole class into rows set against a median. Results pass through the period filter, are grouped,
// then summed into weeks or months, and the first and latest averages decide the direction and the
// sentence. The class table runs this for each child and collects the averages on the way, since a
// median can only be worked out once every child is in. Moments count minutes, so dividing one by
// this constant gives the Julian day number that QDate uses.
constexpr qint64 minutes_a_day = qint64{24} * 60;

QString day_text(QDate day) {
    return day.toString(QStringLiteral("dd MMM yyyy"));
}

// The match is exact, case included. The position found also serves as the sort rank of the
// difficulty, and a key not in the table gives nothing, which makes trends_of pass over the
// result.
std::optional<int> difficulty_index(const QString& key) {
    for (std::size_t i = 0; i < difficulties.size(); ++i) {
        if (key == QLatin1String(difficulties.at(i).key)) return static_cast<int>(i);
    }
    return std::nullopt;
}

QDate step_start(QDate day, Trend::Step step) {
    if (step == Trend::Step::month) return QDate(day.year(), day.month(), 1);
    // Weeks start on Monday, which Qt numbers 1: a Wednesday (3) moves back by 1 - 3 = -2 days,
    // and a Monday stays where it is.
    return day.addDays(1 - day.dayOfWeek());
}

QString counted(int count, const char* one, const char* many) {
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// Reads the finished trend, so it must run after the direction, counts, averages and span are set.
// The three compared directions dereference both averages without a test; trends_of picks them
// only when a step with finished quizzes exists.
QString sentence_of(const Trend& trend) {
    QString text = trend.caption + QStringLiteral(": ");
    switch (trend.direction) {
        case Trend::Direction::given_up_only:
            text += QStringLiteral("no quiz finished yet");
            break;
        case Trend::Direction::too_few:
            text += QStringLiteral("too few quizzes to tell yet, %1, average %2")
                        .arg(counted(trend.finished, "finished", "finished"),
                             whole_text(trend.recent_average.value_or(0)));
            break;
        case Trend::Direction::improving:
        case Trend::Direction::steady:
        case Trend::Direction::falling: {
            const char* word = trend.direction == Trend::Direction::improving ? "improving"
                               : trend.direction == Trend::Direction::steady  ? "steady"
                                                                              : "falling";
            text +=
                QStringLiteral("%1, average %2 → %3 over %4")
                    .arg(QLatin1String(word), whole_text(*trend.first_average),
                         whole_text(*trend.latest_average),
                         trend.step == Trend::Step::week ? counted(trend.span, "week", "weeks")
                                                         : counted(trend.span, "month", "months"));
            break;
        }
    }
    if (trend.given_up > 0) {
        text += QStringLiteral(", ") + counted(trend.given_up, "quiz given up", "quizzes given up");
    }
    return text;
}

}  // namespace

QString whole_text(double value) {
    // Halves round away from zero, so 62.5 is shown as 63.
    return QString::number(std::llround(value));
}

// Both ends belong to the period. For all results the pair holds two null dates, so callers deal
// with that kind before they use the days.
std::pair<QDate, QDate> Period::days(QDate today) const {
    switch (kind) {
        case Kind::all:
            return {};
        case Kind::last_four_weeks:
            // Today is one of the 28 days, hence 27 back.
            return {today.addDays(-27), today};
        case Kind::last_three_months:
            // The day after the same date three months ago: on 16 December the period starts on 17
            // September. Where the earlier month is too short Qt takes its last day, so 31 May
            // starts from 1 March in a common year.
            return {today.addMonths(-3).addDays(1), today};
        case Kind::between:
            return {from, to};
    }
    return {};
}

bool Period::holds(qint64 moment, QDate today) const {
    if (kind == Kind::all) return true;
    // A result without a known time can't be placed, so it counts only when all results are asked
    // for.
    if (moment == unknown_moment) return false;
    const auto [first, last] = days(today);
    // Whole division drops the time of day, so a quiz late on the last day is still inside.
    const qint64 day = moment / minutes_a_day;
    return day >= first.toJulianDay() && day <= last.toJulianDay();
}

QString Period::caption(QDate today) const {
    if (kind == Kind::all) return QStringLiteral("All results");
    const auto [first, last] = days(today);
    const QString stretch = QStringLiteral("%1 to %2").arg(day_text(first), day_text(last));
    switch (kind) {
        case Kind::last_four_weeks:
            return QStringLiteral("Last 4 weeks (%1)").arg(stretch);
        case Kind::last_three_months:
            return QStringLiteral("Last 3 months (%1)").arg(stretch);
        default:
            return QStringLiteral("From %1").arg(stretch);
    }
}

QList<int> in_period(const ClassResults& from, const QList<int>& results, const Period& period,
                     QDate today) {
    // This shortcut also keeps undated results. In either case the order of the list is preserved,
    // which the trends rely on.
    if (period.kind == Period::Kind::all) return results;
    QList<int> kept;
    for (int i : results) {
        if (period.holds(from.moment(i), today)) kept.append(i);
    }
    return kept;
}

bool given_up(const StoredResult& result) {
    // The status may hold something other than text; such a result does not count as given up.
    const QString* status = std::get_if<QString>(&result.status);
    return status != nullptr &&
           status->compare(QLatin1String("SURRENDER"), Qt::CaseInsensitive) == 0;
}

bool finished(const StoredResult& result) {
    // Giving up outweighs a score: a surrendered quiz that has points is still not finished.
    return !given_up(result) && score_of(result.score).has_value();
}

QList<Trend> trends_of(const ClassResults& from, const Child& child, const Period& period,
                       QDate today) {
    // The child's dated results at the game's levels and difficulties.
    struct Kept {
        int index;
        qint64 day;
    };
    // The map sorts by level, then by difficulty rank, and that becomes the order of the trends
    // returned.
    std::map<std::pair<int, int>, QList<Kept>> groups;
    qint64 first_day = 0;
    qint64 last_day = 0;
    bool any = false;
    for (int i : in_period(from, child.results, period, today)) {
        const StoredResult& result = from.results().at(i);
        const auto* level = std::get_if<qint64>(&result.level);
        const QString* difficulty = std::get_if<QString>(&result.difficulty);
        const qint64 moment = from.moment(i);
        // The moment is tested here too, because the period of all results lets undated ones
        // through and a trend needs a day for each.
        if (level == nullptr || *level < 1 || *level > 4 || difficulty == nullptr ||
            moment == unknown_moment) {
            continue;
        }
        const std::optional<int> rank = difficulty_index(*difficulty);
        if (!rank) continue;
        const qint64 day = moment / minutes_a_day;
        groups[{static_cast<int>(*level), *rank}].append({i, day});
        // The first result kept sets both ends; comparing with the initial 0 would stretch the
        // range back to Julian day 0.
        first_day = any ? std::min(first_day, day) : day;
        last_day = any ? std::max(last_day, day) : day;
        any = true;
    }
    // One step is chosen from the whole range of the child's kept results, not per group, so all
    // of the child's trends use the same scale.
    const Trend::Step step =
        last_day - first_day > monthly_beyond_days ? Trend::Step::month : Trend::Step::week;

    QList<Trend> trends;
    for (const auto& [key, kept] : groups) {
        Trend trend;
        trend.level = key.first;
        const Difficulty& difficulty = difficulties.at(static_cast<std::size_t>(key.second));
        trend.difficulty = QLatin1String(difficulty.key);
        trend.caption =
            QStringLiteral("Level %1 · %2").arg(key.first).arg(QLatin1String(difficulty.caption));
        trend.step = step;
        // Results are in time order already (a child's are kept so).
        std::map<qint64, std::pair<TrendStep, double>> by_step;  // start day: step, sum
        QList<double> finished_scores;
        // Results of one day (most follow one of the same day) share its
        // step without working it out again.
        qint64 previous_day = std::numeric_limits<qint64>::min();
        std::pair<TrendStep, double>* current = nullptr;
        trend.quizzes.reserve(kept.size());
        for (const Kept& result : kept) {
            const StoredResult& stored = from.results().at(result.index);
            if (result.day != previous_day || current == nullptr) {
                previous_day = result.day;
                const QDate start = step_start(QDate::fromJulianDay(result.day), step);
                // The pointer outlives later insertions, since a std::map never moves its entries.
                current = &by_step[start.toJulianDay()];
                current->first.start = start;
            }
            auto& [made, sum] = *current;
            const double day =
                static_cast<double>(from.moment(result.index)) / static_cast<double>(minutes_a_day);
            // Tested before the score, so that points from a quiz given up are plotted but never
            // enter an average. A result neither given up nor scored adds to no count.
            if (given_up(stored)) {
                ++made.given_up;
                ++trend.given_up;
                trend.quizzes.append({day, score_of(stored.score).value_or(0), true});
            } else if (const std::optional<double> score = score_of(stored.score)) {
                ++made.finished;
                ++trend.finished;
                sum += *score;
                finished_scores.append(*score);
                trend.quizzes.append({day, *score, false});
            }
        }
        const TrendStep* first = nullptr;
        const TrendStep* latest = nullptr;
        for (auto& [start, made] : by_step) {
            // A step holding only quizzes given up keeps its average unset, which also avoids
            // dividing by zero. Steps come out in date order because the map is keyed by start
            // day.
            if (made.first.finished > 0) made.first.average = made.second / made.first.finished;
            trend.steps.append(made.first);
        }
        // The pointers refer into trend.steps, so nothing may be appended to that list while they
        // are in use.
        for (const TrendStep& made : trend.steps) {
            if (made.finished == 0) continue;
            if (first == nullptr) first = &made;
            latest = &made;
        }
        if (!finished_scores.isEmpty()) {
            // With fewer than five finished quizzes the average is of those there are; with eight,
            // it is of the scores at positions 3 to 7.
            const qsizetype count = std::min<qsizetype>(5, finished_scores.size());
            double sum = 0;
            for (qsizetype i = finished_scores.size() - count; i < finished_scores.size(); ++i) {
                sum += finished_scores.at(i);
            }
            trend.recent_average = sum / static_cast<double>(count);
        }
        if (first != nullptr) {
            trend.first_average = first->average;
            trend.latest_average = latest->average;
            // The span counts both end steps, and empty ones between them. Weeks starting 14 days
            // apart give 14 / 7 + 1 = 3; November 2025 to February 2026 gives 12 + 2 - 11 + 1 = 4
            // months.
            trend.span = step == Trend::Step::week
                             ? static_cast<int>(
                                   (latest->start.toJulianDay() - first->start.toJulianDay()) / 7) +
                                   1
                             : (latest->start.year() - first->start.year()) * 12 +
                                   latest->start.month() - first->start.month() + 1;
        }
        if (trend.finished == 0) {
            trend.direction = Trend::Direction::given_up_only;
        } else if (trend.finished < fewest_for_trend || first == latest) {
            trend.direction = Trend::Direction::too_few;
        } else {
            const double change = *trend.latest_average - *trend.first_average;
            // The allowance grows with the score but never drops below the fixed one. From a first
            // average of 200 a tenth is 20, so a latest average of 215 is steady.
            const double within = std::max(steady_within_points, 0.1 * *trend.first_average);
            trend.direction = change > within    ? Trend::Direction::improving
                              : change < -within ? Trend::Direction::falling
                                                 : Trend::Direction::steady;
        }
        trend.sentence = sentence_of(trend);
        trends.append(std::move(trend));
    }
    return trends;
}

QString grade_of(const ClassResults& from, const Child& child) {
    // Walks back from the newest result to the first whose age is a whole number. The period plays
    // no part, so the grade is the same in every report.
    for (auto i = child.results.crbegin(); i != child.results.crend(); ++i) {
        if (const auto* age = std::get_if<qint64>(&from.results().at(*i).age)) {
            return grade_label(*age);
        }
    }
    return {};
}

QList<Standing> class_standing(const ClassResults& from, const Period& period, QDate today) {
    QList<Standing> rows;
    std::map<std::pair<int, QString>, QList<double>> averages;  // per level and difficulty
    for (const Child& child : from.children()) {
        const QString grade = grade_of(from, child);
        for (const Trend& trend : trends_of(from, child, period, today)) {
            Standing row;
            row.name = child.name;
            row.grade = grade;
            row.caption = trend.caption;
            row.level = trend.level;
            row.difficulty = trend.difficulty;
            row.finished = trend.finished;
            row.given_up = trend.given_up;
            row.quizzes = trend.finished + trend.given_up;
            row.recent_average = trend.recent_average;
            if (row.recent_average) {
                averages[{row.level, row.difficulty}].append(*row.recent_average);
            }
            rows.append(std::move(row));
        }
    }
    // Children registered on some PC who never played there or anywhere.
    QSet<QString> named;
    // Names already in the results are entered first, so that a registered child who has played
    // gets no second row. Each name added below joins the set, so of several registrations under
    // one name the first is used.
    for (const Child& child : from.children()) named.insert(child.name);
    for (const RegisteredPlayer& player : from.players()) {
        const QString name = stored_text(player.name);
        if (named.contains(name)) continue;
        named.insert(name);
        Standing row;
        row.name = name;
        row.grade = stored_text(player.grade);
        if (row.grade.isEmpty()) {
            if (const auto* age = std::get_if<qint64>(&player.age)) row.grade = grade_label(*age);
        }
        row.caption = QStringLiteral("No quizzes yet");
        rows.append(std::move(row));
    }
    for (auto& [key, values] : averages) std::sort(values.begin(), values.end());
    for (Standing& row : rows) {
        // Rows made from registrations set no level and have no median to be compared with.
        if (row.level == 0) continue;
        const QList<double>& values = averages[{row.level, row.difficulty}];
        if (values.isEmpty()) continue;
        // For an even count the two middle values are averaged: 10, 20, 30, 40 gives middle 2 and
        // a median of (20 + 30) / 2 = 25. The lists must be sorted by now.
        const qsizetype middle = values.size() / 2;
        row.class_median = values.size() % 2 == 1 ? values.at(middle)
                                                  : (values.at(middle - 1) + values.at(middle)) / 2;
        // The median includes the row's own average, so a child alone at a level is compared with
        // their own figure.
        row.well_below = row.recent_average
                             ? *row.recent_average < well_below_share * *row.class_median
                             : row.given_up >= 2;
    }
    return rows;
}
