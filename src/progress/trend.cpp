// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/trend.h"

#include "lobby/player_rules.h"
#include "quiz/difficulty.h"
#include "quiz/level.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Turns stored quiz results into trends by level and difficulty, class medians, and the sentences
// and marks that tell of them. trends_of filters and groups a child's results, gathers them into
// weeks or months and hands each group to judge, which works out the figures, fits a line and
// picks the direction that sentence_of puts into words. class_medians reads the results by itself;
// place_in_class then adds the comparison to sentences already made, while class_standing builds
// table rows without directions. Steps, recent averages and the ends of the line all rely on
// results being in time order.
constexpr qint64 minutes_a_day = qint64{24} * 60;

QString day_text(QDate day) {
    return day.toString(QStringLiteral("dd MMM yyyy"));
}

// The place in `difficulties` serves as the rank, so groups sort in that list's order. The match
// is exact: a key in another case has no rank, and its result is left out of the figures.
std::optional<int> difficulty_index(const QString& key) {
    for (std::size_t i = 0; i < difficulties.size(); ++i) {
        if (key == QLatin1StringView(difficulties.at(i).key)) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The number of the week holding Julian day `day`: day 0 was a Monday, so a
// week is seven days from a day divisible by seven.
qint64 week_of(qint64 day) {
    // Division rounds towards zero, so a negative day inside a week needs one less: day -1 gives 0
    // - 1 = -1, and day -7 gives -1 - 0 = -1, the same week.
    return day / 7 - (day % 7 < 0 ? 1 : 0);
}

// The first day of the week or month holding `day`, and the first of the
// next, as Julian days.
std::pair<qint64, qint64> step_days(qint64 day, Trend::Step step) {
    if (step == Trend::Step::week) {
        // Day 10 is in week 1, so its step runs from day 7 up to, but not including, day 14.
        const qint64 monday = 7 * week_of(day);
        return {monday, monday + 7};
    }
    int year = 0;
    int month = 0;
    QDate::fromJulianDay(day).getDate(&year, &month, nullptr);
    const QDate first(year, month, 1);
    // The end is the first day of the next month, whatever the month's length: any day of February
    // 2024 ends at 1 March, 29 days after the first.
    return {first.toJulianDay(), first.toJulianDay() + first.daysInMonth()};
}

QString counted(int count, const char* one, const char* many) {
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// The level and the rank of the difficulty of a result the figures count
// (one of the game's levels and difficulties, a readable date).
std::optional<std::pair<int, int>> counted_group(const ClassResults& from, int index) {
    const StoredResult& result = from.result(index);
    const auto* level = std::get_if<qint64>(&result.level);
    const QString* difficulty = std::get_if<QString>(&result.difficulty);
    // A level stored as anything but a whole number fails here, and the number is looked up before
    // it is narrowed to int below.
    if (level == nullptr || level_numbered(*level) == nullptr || difficulty == nullptr ||
        from.moment(index) == unknown_moment) {
        return std::nullopt;
    }
    const std::optional<int> rank = difficulty_index(*difficulty);
    if (!rank) return std::nullopt;
    return std::pair{static_cast<int>(*level), *rank};
}

QString span_text(const Trend& trend) {
    return trend.step == Trend::Step::week ? counted(trend.span, "week", "weeks")
                                           : counted(trend.span, "month", "months");
}

// What the finished quizzes show: "improving, from about 190 to 310 over 6
// weeks", "steady, about 300 over 8 weeks", "up and down, between 80 and 520
// over 13 weeks".
QString direction_text(const Trend& trend) {
    // A trend with a direction has its fitted line, and one up and down its
    // range; without them there is nothing to say here.
    const auto& start = trend.fitted_start;
    const auto& end = trend.fitted_end;
    switch (trend.direction) {
        case Trend::Direction::improving:
        case Trend::Direction::falling:
            if (!start || !end) return {};
            return QStringLiteral("%1, from about %2 to %3 over %4")
                .arg(trend.direction == Trend::Direction::improving ? QStringLiteral("improving")
                                                                    : QStringLiteral("falling"),
                     whole_text(*start), whole_text(*end), span_text(trend));
        case Trend::Direction::steady:
            if (!start || !end) return {};
            // The middle of the fitted line stands for the whole of it: ends of 290 and 310 read
            // "about 300".
            return QStringLiteral("steady, about %1 over %2")
                .arg(whole_text((*start + *end) / 2), span_text(trend));
        case Trend::Direction::up_and_down:
            if (!trend.lowest || !trend.best) return {};
            return QStringLiteral("up and down, between %1 and %2 over %3")
                .arg(whole_text(*trend.lowest), whole_text(*trend.best), span_text(trend));
        // too_few and given_up_only end here, as sentence_of has its own words for them.
        default:
            return {};
    }
}

// Needs the direction and counts set, and reads the average unchecked unless the direction is
// given_up_only. judge keeps to this by calling it only after the average is set, or when no quiz
// was finished.
QString sentence_of(const Trend& trend) {
    QString text = trend.caption + QStringLiteral(": ");
    if (trend.direction == Trend::Direction::given_up_only) {
        return text + QStringLiteral("no quiz finished yet, ") +
               counted(trend.given_up, "quiz given up", "quizzes given up");
    }
    const bool too_few = trend.direction == Trend::Direction::too_few;
    // This form names the quizzes given up at its start, so it returns before the ending that
    // would count them again.
    if (trend.gives_up_most) {
        // "gives up most quizzes: 26 of 37 given up; the 11 finished average
        // 300, steady"
        text += QStringLiteral("gives up most quizzes: %1 of %2 given up; ")
                    .arg(trend.given_up)
                    .arg(trend.given_up + trend.finished);
        text += trend.finished == 1
                    ? QStringLiteral("the 1 finished scored %1").arg(whole_text(*trend.average))
                    : QStringLiteral("the %1 finished average %2")
                          .arg(trend.finished)
                          .arg(whole_text(*trend.average));
        // Steady is said in one word here: direction_text would put a second figure, from the
        // fitted line, beside the average just given.
        text += too_few ? QStringLiteral(", too few to tell a trend yet")
                : trend.direction == Trend::Direction::steady
                    ? QStringLiteral(", steady")
                    : QStringLiteral(", ") + direction_text(trend);
        return text;
    }
    if (too_few) {
        text +=
            QStringLiteral("too few quizzes to tell yet, %1, average %2")
                .arg(counted(trend.finished, "finished", "finished"), whole_text(*trend.average));
    } else {
        text += direction_text(trend);
    }
    if (trend.given_up > 0) {
        text += QStringLiteral(", ") + counted(trend.given_up, "quiz given up", "quizzes given up");
    }
    return text;
}

// Reorders the list it is given, which must not be empty. nth_element puts the upper middle value
// in its place with nothing larger before it, so for an even count the lower middle is the largest
// of the first half: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
double median_of(QList<double>& values) {
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// Beyond this many finished quizzes the line's slope is the median of the
// slopes between quizzes half the list apart, not between every two.
constexpr qsizetype every_pair_up_to = 100;

// Works out the figures of a trend from its quizzes and, `with_direction`,
// its direction and sentence.
void judge(Trend& trend, bool with_direction) {
    // The finished quizzes' days and scores, written in place: a list of
    // many thousands grows by a call for each value appended.
    const qsizetype count = std::count_if(trend.quizzes.cbegin(), trend.quizzes.cend(),
                                          [](const TrendQuiz& quiz) { return !quiz.given_up; });
    QList<double> days(count);
    QList<double> scores(count);
    QList<qint64> weeks;  // by number
    qsizetype at = 0;
    for (const TrendQuiz& quiz : std::as_const(trend.quizzes)) {
        if (quiz.given_up) continue;
        days[at] = quiz.day;
        scores[at] = quiz.score;
        ++at;
        const qint64 week = week_of(static_cast<qint64>(std::floor(quiz.day)));
        if (weeks.isEmpty() || weeks.last() != week) weeks.append(week);
    }
    // The quizzes are in time order, so a week played is one run of them.
    if (!std::is_sorted(weeks.cbegin(), weeks.cend())) std::sort(weeks.begin(), weeks.end());
    // Counts the weeks with a finished quiz, not the weeks between: quizzes in weeks 10, 10 and 13
    // make two weeks played. unique drops only neighbours that are equal, hence the sort before
    // it.
    trend.weeks_played = static_cast<int>(std::unique(weeks.begin(), weeks.end()) - weeks.begin());
    // Both a least number and a share above the limit are asked; a share exactly at the limit is
    // not enough. The two counts must be filled in before judge is called.
    trend.gives_up_most =
        trend.given_up >= fewest_given_up_for_most &&
        static_cast<double>(trend.given_up) >
            gives_up_most_share * static_cast<double>(trend.given_up + trend.finished);
    // Everything below divides by the count or reads a first element, so a trend with no finished
    // quiz leaves here, its average, best and lowest unset. It gets its direction and sentence
    // even without `with_direction`.
    if (count == 0) {
        trend.direction = Trend::Direction::given_up_only;
        trend.sentence = sentence_of(trend);
        return;
    }
    double sum = 0;
    for (double score : std::as_const(scores)) sum += score;
    trend.average = sum / static_cast<double>(count);
    trend.best = *std::max_element(scores.cbegin(), scores.cend());
    trend.lowest = *std::min_element(scores.cbegin(), scores.cend());
    // The last five in time order, or all of them when fewer: three finished quizzes are averaged
    // over three. class_medians uses the same number, and the two must change together, or a child
    // would be measured against a different kind of average.
    const qsizetype recent = std::min<qsizetype>(5, count);
    double recent_sum = 0;
    for (qsizetype i = count - recent; i < count; ++i) recent_sum += scores.at(i);
    trend.recent_average = recent_sum / static_cast<double>(recent);
    // The band widens with the score: an average of 400 gives 40 points, unless
    // steady_within_points is larger.
    trend.steady_band = std::max(steady_within_points, 0.1 * *trend.average);
    // class_standing needs only the figures above, so it is spared the slopes, whose number grows
    // with the square of the count in short lists.
    if (!with_direction) return;

    // Both limits must be met: many quizzes in a single week still count as one week played.
    if (count < fewest_for_trend || trend.weeks_played < fewest_weeks_for_trend) {
        trend.direction = Trend::Direction::too_few;
        trend.sentence = sentence_of(trend);
        return;
    }
    // The slope: the median of the slopes between two quizzes of different
    // times.
    QList<double> slopes;
    auto slope_of = [&](qsizetype a, qsizetype b) {
        // Two quizzes at the same moment have no slope, and would divide by zero.
        if (days.at(b) != days.at(a)) {
            slopes.append((scores.at(b) - scores.at(a)) / (days.at(b) - days.at(a)));
        }
    };
    // Every pair is cheap up to the limit: 100 quizzes give 100 * 99 / 2 = 4950 slopes.
    if (count <= every_pair_up_to) {
        slopes.reserve(count * (count - 1) / 2);
        for (qsizetype a = 0; a < count; ++a) {
            for (qsizetype b = a + 1; b < count; ++b) slope_of(a, b);
        }
    } else {
        // Each quiz is paired with the one half the list later, so the work grows only with the
        // count: 101 quizzes give 51 slopes, each over a long stretch of the list.
        const qsizetype half = count / 2;
        for (qsizetype a = 0; a + half < count; ++a) slope_of(a, a + half);
    }
    // A median keeps one odd quiz from tilting the line: slopes of 1, 2 and 90 give 2. With no
    // slopes at all the line is level.
    const double slope = slopes.isEmpty() ? 0 : median_of(slopes);
    // The line passes through the median of what is left of each score.
    QList<double> offsets(count);
    // What is left of each score once the slope is taken out. With a slope of 2, scores 10, 12 and
    // 20 on days 0, 1 and 2 leave 10, 10 and 16, so the line starts from 10.
    for (qsizetype i = 0; i < count; ++i) offsets[i] = scores.at(i) - slope * days.at(i);
    const double offset = median_of(offsets);
    // The quizzes are in time order, so the ends of the list are the ends of the line.
    const double first_day = days.first();
    const double last_day = days.last();
    trend.fitted_start = offset + slope * first_day;
    trend.fitted_end = offset + slope * last_day;
    QList<double> distances(count);
    double middle_day = 0;
    for (qsizetype i = 0; i < count; ++i) {
        distances[i] = std::abs(scores.at(i) - (offset + slope * days.at(i)));
        middle_day += days.at(i);
    }
    middle_day /= static_cast<double>(count);
    // The typical distance from the line, hardly moved by one far score: distances of 5, 10 and 60
    // give 10.
    trend.spread = median_of(distances);
    // The standard error of a fitted change over the span, from the spread
    // (1.4826 times the median distance estimates the standard deviation
    // of normal noise).
    double squares = 0;
    for (double day : std::as_const(days)) squares += (day - middle_day) * (day - middle_day);
    // The slope's error is the deviation divided by the root of `squares`; times the span it
    // becomes an error in points. A spread of 20 over days 0, 10 and 20 gives 1.4826 * 20 * 20 /
    // 14.14, about 42. When all quizzes share one moment `squares` is 0, and so is the answer.
    trend.uncertainty =
        squares > 0 ? 1.4826 * trend.spread * (last_day - first_day) / std::sqrt(squares) : 0;

    const double change = *trend.fitted_end - *trend.fitted_start;
    // The change must beat all three limits. With a band of 30, a spread of 20 and an uncertainty
    // of 42 it has to be more than 84 points, whichever way it goes.
    const bool clear = std::abs(change) > trend.steady_band &&
                       std::abs(change) > 2 * trend.spread &&
                       std::abs(change) > 2 * trend.uncertainty;
    // Scatter is looked at only when the change is not clear, so a strong climb with wide scatter
    // is still improving. A change beyond the band that fails the other tests is steady when the
    // spread is within the band.
    trend.direction = clear ? (change > 0 ? Trend::Direction::improving : Trend::Direction::falling)
                      : trend.spread > trend.steady_band ? Trend::Direction::up_and_down
                                                         : Trend::Direction::steady;
    trend.sentence = sentence_of(trend);
}

}  // namespace

// A question is worth at most one point less than the level's seconds: 20 seconds would give 19
// points for each.
int best_possible_score(int level) {
    return questions_a_quiz * (level_at(level).seconds - 1);
}

// Halves round away from zero: 2.5 reads "3".
QString whole_text(double value) {
    return QString::number(std::llround(value));
}

// Both days belong to the period. `all` has no limits and answers two invalid dates, so holds and
// caption deal with it before they ask.
std::pair<QDate, QDate> Period::days(QDate today) const {
    switch (kind) {
        case Kind::all:
            return {};
        case Kind::last_four_weeks:
            // Today is one of the 28 days, so the first lies 27 back.
            return {today.addDays(-27), today};
        case Kind::last_three_months:
            // The day after the same date three months ago: 16 December gives 17 September.
            // addMonths stops at the end of a shorter month, so 31 May goes back to the last of
            // February and the period starts on 1 March.
            return {today.addMonths(-3).addDays(1), today};
        case Kind::between:
            return {from, to};
    }
    return {};
}

// With `all`, even a result without a known date is held; counted_group drops it later from the
// trends and medians.
bool Period::holds(qint64 moment, QDate today) const {
    if (kind == Kind::all) return true;
    if (moment == unknown_moment) return false;
    const auto [first, last] = days(today);
    // Moments count minutes from the start of Julian day 0, so the division drops the time of day:
    // minute 1500 is on day 1.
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
        // Only `between` comes here, since `all` was answered above.
        default:
            return QStringLiteral("From %1").arg(stretch);
    }
}

// Keeps the order of `results`, which trends_of and class_medians need to be by time.
QList<int> in_period(const ClassResults& from, const QList<int>& results, const Period& period,
                     QDate today) {
    if (period.kind == Period::Kind::all) return results;
    QList<int> kept;
    for (int i : results) {
        if (period.holds(from.moment(i), today)) kept.append(i);
    }
    return kept;
}

bool given_up(const StoredResult& result) {
    static constexpr QLatin1StringView surrender("SURRENDER");
    const QString* status = std::get_if<QString>(&result.status);
    // The length first: nearly every status is "FINISHED", and comparing
    // without regard to case is a call of its own for each result.
    return status != nullptr && status->size() == surrender.size() &&
           status->compare(surrender, Qt::CaseInsensitive) == 0;
}

// A result that was not given up but has no readable score is neither finished nor given up, so
// neither count includes it.
bool finished(const StoredResult& result) {
    return !given_up(result) && score_of(result.score).has_value();
}

QList<Trend> trends_of(const ClassResults& from, const Child& child, const Period& period,
                       QDate today, bool with_direction) {
    // The child's dated results at the game's levels and difficulties.
    struct Kept {
        int index;
        qint64 day;
    };
    // Sorted by level, then by rank, which is also the order of the trends answered.
    std::map<std::pair<int, int>, QList<Kept>> groups;
    qint64 first_day = 0;
    qint64 last_day = 0;
    bool any = false;
    for (int i : in_period(from, child.results, period, today)) {
        const std::optional<std::pair<int, int>> group = counted_group(from, i);
        if (!group) continue;
        const qint64 day = from.moment(i) / minutes_a_day;
        groups[*group].append({i, day});
        // `any` tells the first result from the starting zeros, which would otherwise pass for a
        // real day.
        first_day = any ? std::min(first_day, day) : day;
        last_day = any ? std::max(last_day, day) : day;
        any = true;
    }
    // One step for all the child's trends, taken from the days of all groups together; this is why
    // the grouping is finished before any trend is built. A stretch of exactly monthly_beyond_days
    // still goes by weeks.
    const Trend::Step step =
        last_day - first_day > monthly_beyond_days ? Trend::Step::month : Trend::Step::week;

    QList<Trend> trends;
    for (const auto& [key, kept] : groups) {
        Trend trend;
        trend.level = key.first;
        const Difficulty& difficulty = difficulties.at(static_cast<std::size_t>(key.second));
        trend.difficulty = QLatin1String(difficulty.key);
        trend.caption =
            level_label(key.first) + QStringLiteral(" · ") + QLatin1String(difficulty.caption);
        trend.step = step;
        // Results are in time order already (a child's are kept so), so
        // each step follows the one before; results of one step (most
        // follow one of the same step) share it without working it out
        // again: the step's days are [current_first, current_end).
        QList<double> sums;  // of each step's finished scores
        qint64 current_first = 0;
        qint64 current_end = 0;
        trend.quizzes.reserve(kept.size());
        for (const Kept& result : kept) {
            const StoredResult& stored = from.result(result.index);
            if (trend.steps.isEmpty() || result.day < current_first || result.day >= current_end) {
                std::tie(current_first, current_end) = step_days(result.day, step);
                const QDate start = QDate::fromJulianDay(current_first);
                Q_ASSERT(trend.steps.isEmpty() || start > trend.steps.last().start);
                TrendStep made;
                made.start = start;
                trend.steps.append(made);
                // `sums` grows together with trend.steps, so the same index serves both when the
                // averages are made.
                sums.append(0);
            }
            TrendStep& made = trend.steps.last();
            // The fraction keeps the time of day, so two quizzes on one day still have a slope
            // between them: minute 1500 is day 1.04.
            const double day =
                static_cast<double>(from.moment(result.index)) / static_cast<double>(minutes_a_day);
            if (given_up(stored)) {
                ++made.given_up;
                ++trend.given_up;
                // An unreadable score is taken as 0 here; judge skips quizzes given up, so it does
                // not reach the averages or the line.
                trend.quizzes.append({day, score_of(stored.score).value_or(0), true});
            } else if (const std::optional<double> score = score_of(stored.score)) {
                ++made.finished;
                ++trend.finished;
                sums.last() += *score;
                trend.quizzes.append({day, *score, false});
            }
        }
        for (qsizetype i = 0; i < trend.steps.size(); ++i) {
            TrendStep& made = trend.steps[i];
            // A step with only quizzes given up gets no average, which also avoids dividing by
            // zero.
            if (made.finished > 0) made.average = sums.at(i) / made.finished;
        }
        const TrendStep* first = nullptr;
        const TrendStep* latest = nullptr;
        for (const TrendStep& made : trend.steps) {
            if (made.finished == 0) continue;
            if (first == nullptr) first = &made;
            latest = &made;
        }
        if (first != nullptr) {
            // Counts the steps from the first to the latest with a finished quiz, both included,
            // and the empty ones between. Weeks starting on days 7 and 28 give 21 / 7 + 1 = 4;
            // November 2024 to February 2025 gives 12 + 2 - 11 + 1 = 4.
            trend.span = step == Trend::Step::week
                             ? static_cast<int>(
                                   (latest->start.toJulianDay() - first->start.toJulianDay()) / 7) +
                                   1
                             : (latest->start.year() - first->start.year()) * 12 +
                                   latest->start.month() - first->start.month() + 1;
        }
        trend.best_possible = best_possible_score(trend.level);
        // Comes after the caption, counts, quizzes and span are filled in, because the sentence
        // made inside reads them.
        judge(trend, with_direction);
        trends.append(std::move(trend));
    }
    return trends;
}

ClassMedians class_medians(const ClassResults& from, const Period& period, QDate today) {
    // Each child's recent average per level and difficulty: of the last five
    // finished quizzes, as trends_of works it out, found from the latest back.
    std::map<std::pair<int, QString>, QList<double>> averages;
    constexpr std::size_t every_group = levels.size() * difficulties.size();
    for (const Child& child : from.children()) {
        std::map<std::pair<int, int>, std::pair<double, int>> recent;  // sum, count
        const QList<int> shown = in_period(from, child.results, period, today);
        // Once every level and difficulty has its five, nothing older counts.
        std::size_t full = 0;
        // Walks from the latest result back, so the first five met in a group are its most recent,
        // and stops once every possible group is full.
        for (auto i = shown.crbegin(); i != shown.crend() && full < every_group; ++i) {
            const std::optional<double> score = score_of(from.result(*i).score);
            if (!finished(from.result(*i)) || !score) continue;
            const std::optional<std::pair<int, int>> group = counted_group(from, *i);
            if (!group) continue;
            auto& [sum, count] = recent[*group];
            if (count == 5) continue;
            sum += *score;
            if (++count == 5) ++full;
        }
        for (const auto& [group, figures] : recent) {
            const QString key =
                QLatin1String(difficulties.at(static_cast<std::size_t>(group.second)).key);
            // An entry in `recent` is made only when a score is added to it, so the count is at
            // least 1. The key has the same text as Trend::difficulty, by which place_in_class and
            // class_standing look it up.
            averages[{group.first, key}].append(figures.first / figures.second);
        }
    }
    ClassMedians medians;
    for (auto& [key, values] : averages) {
        std::sort(values.begin(), values.end());
        const qsizetype middle = values.size() / 2;
        // Averages of 200, 260, 300 and 400 give a median of 280 over 4 children. Only children
        // with a finished quiz in the group are counted.
        medians[key] = {values.size() % 2 == 1 ? values.at(middle)
                                               : (values.at(middle - 1) + values.at(middle)) / 2,
                        static_cast<int>(values.size())};
    }
    return medians;
}

// The medians must come from the same results and period as the trends. Each call adds to the
// sentence, so a second call on the same trends would say the comparison twice.
void place_in_class(QList<Trend>& trends, const ClassMedians& medians) {
    for (Trend& trend : trends) {
        const auto found = medians.find({trend.level, trend.difficulty});
        // The child is one of them: a class of one says nothing.
        if (!trend.recent_average || found == medians.end() || found->second.children < 2) {
            continue;
        }
        const double median = found->second.median;
        trend.class_median = median;
        const double recent = *trend.recent_average;
        // Both limits are strict: an average exactly at either share of the median is "near".
        const QString where = recent < well_below_share * median   ? QStringLiteral("well below")
                              : recent > well_above_share * median ? QStringLiteral("well above")
                                                                   : QStringLiteral("near");
        trend.sentence += QStringLiteral(
                              "; %1 the class: recent average %2, class median %3, out "
                              "of %4")
                              .arg(where, whole_text(recent), whole_text(median))
                              .arg(trend.best_possible);
    }
}

// Works from the averages and not from `well_below`, which class_standing also sets for a child
// who only gives up most, so that the two reasons can be told apart.
QString mark_text(const Standing& row) {
    const bool below = row.recent_average && row.class_median &&
                       *row.recent_average < well_below_share * *row.class_median;
    if (below && row.gives_up_most) return QStringLiteral("Well below, gives up most");
    if (below) return QStringLiteral("Well below");
    if (row.gives_up_most) return QStringLiteral("Gives up most");
    return {};
}

// Takes the latest result whose age is a whole number, whatever the period shown, so a child's
// grade does not change with the period. Empty when no result has one.
QString grade_of(const ClassResults& from, const Child& child) {
    for (auto i = child.results.crbegin(); i != child.results.crend(); ++i) {
        if (const auto* age = std::get_if<qint64>(&from.result(*i).age)) {
            return grade_label(*age);
        }
    }
    return {};
}

QList<Standing> class_standing(const ClassResults& from, const Period& period, QDate today) {
    QList<Standing> rows;
    for (const Child& child : from.children()) {
        const QString grade = grade_of(from, child);
        for (const Trend& trend : trends_of(from, child, period, today, false)) {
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
            row.gives_up_most = trend.gives_up_most;
            rows.append(std::move(row));
        }
    }
    // Children registered on some PC who never played there or anywhere.
    QSet<QString> named;
    for (const Child& child : from.children()) named.insert(child.name);
    for (const RegisteredPlayer& player : from.players()) {
        const QString name = stored_text(player.name);
        // A name registered on several PCs gets one row, with the grade of the first registration
        // met.
        if (named.contains(name)) continue;
        named.insert(name);
        Standing row;
        row.name = name;
        row.grade = stored_text(player.grade);
        // The stored grade comes first; the age is used only when there is none.
        if (row.grade.isEmpty()) {
            if (const auto* age = std::get_if<qint64>(&player.age)) row.grade = grade_label(*age);
        }
        row.caption = QStringLiteral("No quizzes yet");
        rows.append(std::move(row));
    }
    const ClassMedians medians = class_medians(from, period, today);
    for (Standing& row : rows) {
        // A child without quizzes has no level to look up a median for.
        if (row.level == 0) continue;
        // The flag holds for either reason, giving up most or a low average, so it is set before
        // the steps that may skip the rest.
        row.well_below = row.gives_up_most;
        const auto found = medians.find({row.level, row.difficulty});
        if (found == medians.end()) continue;
        // Set even when the class has one child in the group, unlike in place_in_class; the median
        // is then that child's own recent average.
        row.class_median = found->second.median;
        if (row.recent_average && *row.recent_average < well_below_share * *row.class_median) {
            row.well_below = true;
        }
    }
    return rows;
}
