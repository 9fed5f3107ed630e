// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/class_results.h"

#include "quiz/difficulty.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

namespace {

constexpr qint64 minutes_a_day = qint64{24} * 60;

constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

// Whole number from `count` digits at `from`, or -1.
int number_at(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const int d = digit(text.at(i));
        if (d < 0) return -1;
        value = value * 10 + d;
    }
    return value;
}

// "07 Mar 2025" to a date; an invalid date for any other text. A hand-made
// reader: a hundred thousand dates go through it at every open.
QDate date_of(const QString& text) {
    if (text.size() != 11 || text.at(2) != QLatin1Char(' ') || text.at(6) != QLatin1Char(' ')) {
        return {};
    }
    const int day = number_at(text, 0, 2);
    const int year = number_at(text, 7, 4);
    int month_number = 0;
    for (int i = 0; i < 12 && month_number == 0; ++i) {
        const char* name = months.at(i);
        if (text.at(3) == QLatin1Char(name[0]) && text.at(4) == QLatin1Char(name[1]) &&
            text.at(5) == QLatin1Char(name[2])) {
            month_number = i + 1;
        }
    }
    if (day < 0 || year < 0 || month_number == 0) return {};
    return QDate(year, month_number, day);  // invalid for 31 Feb and the like
}

// Minutes into the day of "09:05"; -1 for any other text.
int minutes_of(const QString& text) {
    if (text.size() != 5 || text.at(2) != QLatin1Char(':')) return -1;
    const int hours = number_at(text, 0, 2);
    const int minutes = number_at(text, 3, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return -1;
    return hours * 60 + minutes;
}

const QString* text_in(const DbValue& value) {
    return std::get_if<QString>(&value);
}

}  // namespace

QString stored_text(const DbValue& value) {
    if (const auto* whole = std::get_if<qint64>(&value)) return QString::number(*whole);
    if (const auto* real = std::get_if<double>(&value)) {
        return QString::number(*real, 'g', QLocale::FloatingPointShortest);
    }
    if (const QString* text = text_in(value)) return *text;
    return {};
}

std::optional<double> score_of(const DbValue& value) {
    if (const auto* whole = std::get_if<qint64>(&value)) return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    return std::nullopt;
}

namespace {

// The day of a stored date as a Julian day number, or nothing.
std::optional<qint64> day_of(const DbValue& date_stamp) {
    const QString* date_text = text_in(date_stamp);
    if (date_text == nullptr) return std::nullopt;
    const QDate date = date_of(*date_text);
    if (!date.isValid()) return std::nullopt;
    return date.toJulianDay();
}

qint64 moment_at(std::optional<qint64> day, const DbValue& time_stamp) {
    if (!day) return unknown_moment;
    const QString* time_text = text_in(time_stamp);
    const int minutes = time_text != nullptr ? std::max(minutes_of(*time_text), 0) : 0;
    return *day * minutes_a_day + minutes;
}

}  // namespace

qint64 moment_of(const DbValue& date_stamp, const DbValue& time_stamp) {
    return moment_at(day_of(date_stamp), time_stamp);
}

QList<QPointF> thinned(const QList<QPointF>& points, double first, double last, int columns) {
    if (columns < 1 || points.size() <= 2 * qsizetype{columns} || !(last > first)) return points;
    const double per_column = (last - first) / columns;
    QList<QPointF> kept;
    kept.reserve(2 * qsizetype{columns} + 2);
    qsizetype lowest = 0;
    qsizetype highest = 0;
    auto column_of = [&](const QPointF& point) {
        return std::clamp(static_cast<int>((point.x() - first) / per_column), 0, columns - 1);
    };
    int column = column_of(points.first());
    auto flush = [&] {
        kept.append(points.at(std::min(lowest, highest)));
        if (lowest != highest) kept.append(points.at(std::max(lowest, highest)));
    };
    for (qsizetype i = 1; i < points.size(); ++i) {
        const int here = column_of(points.at(i));
        if (here != column) {
            flush();
            column = here;
            lowest = highest = i;
            continue;
        }
        if (points.at(i).y() < points.at(lowest).y()) lowest = i;
        if (points.at(i).y() > points.at(highest).y()) highest = i;
    }
    flush();
    return kept;
}

namespace {

// A quick mix of one more word into a hash. Copy detection hashes every
// result of every file after the first; Qt's string hash, made to withstand
// chosen collisions, cost more than the engine's read of the file. Results
// of the same hash are compared value by value, so a collision costs a
// comparison, never a wrong answer.
std::uint64_t mixed(std::uint64_t hash, std::uint64_t word) {
    hash ^= word;
    hash *= 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
}

std::uint64_t value_hash(const QString& text, std::uint64_t hash) {
    const auto* bytes = reinterpret_cast<const char*>(text.constData());
    const std::size_t size = static_cast<std::size_t>(text.size()) * sizeof(QChar);
    hash = mixed(hash, size);
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        hash = mixed(hash, word);
    }
    if (at < size) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, size - at);
        hash = mixed(hash, word);
    }
    return hash;
}

std::uint64_t value_hash(const DbValue& value, std::uint64_t hash) {
    hash = mixed(hash, value.index());
    if (const auto* whole = std::get_if<qint64>(&value)) {
        return mixed(hash, static_cast<std::uint64_t>(*whole));
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return mixed(hash, std::bit_cast<std::uint64_t>(*real));
    }
    if (const auto* text = std::get_if<QString>(&value)) return value_hash(*text, hash);
    return hash;
}

// Hashes results for copy detection. The repeated texts of a file (a name,
// a date, "FINISHED") are one shared string (see read_results), so a text
// met again where it was met before is not hashed again. The results hashed
// must stay where they are, unchanged, while the hasher is in use.
class ResultHasher {
public:
    std::uint64_t operator()(const StoredResult& result) {
        std::uint64_t hash = 0;
        // The values that tell one child's quizzes apart; the others (age,
        // difficulty, status) seldom differ where these agree, and results
        // of the same hash are compared in every value anyway.
        for (const DbValue* value :
             {&result.name, &result.score, &result.level, &result.time_stamp, &result.date_stamp}) {
            if (const auto* text = std::get_if<QString>(value)) {
                hash = mixed(hash, text_hash(*text));
            } else {
                hash = value_hash(*value, hash);
            }
        }
        return hash;
    }

private:
    std::uint64_t text_hash(const QString& text) {
        const QChar* at = text.constData();
        const auto place = reinterpret_cast<std::uintptr_t>(at);
        Seen& slot = seen[((place >> 4) ^ (place >> 14)) % seen.size()];
        if (slot.at != at || slot.size != text.size()) {
            slot = {at, text.size(), value_hash(text, 0)};
        }
        return slot.hash;
    }

    struct Seen {
        const QChar* at = nullptr;
        qsizetype size = -1;
        std::uint64_t hash = 0;
    };
    std::array<Seen, 1024> seen{};
};

bool same_values(const StoredResult& a, const StoredResult& b) {
    return a.name == b.name && a.age == b.age && a.score == b.score && a.level == b.level &&
           a.difficulty == b.difficulty && a.time_stamp == b.time_stamp &&
           a.date_stamp == b.date_stamp && a.status == b.status;
}

}  // namespace

void ClassResults::take(std::uint64_t hash, int index) {
    const qsizetype before = taken.size();
    int& first = taken[hash];
    if (taken.size() > before) {
        first = index;
    } else {
        taken_more.insert(hash, index);
    }
}

QMap<int, int> ClassResults::add(QList<StoredResult> results) {
    // Results another file taken before holds already (a copied file, or
    // one PC's file copied into another's folder) are left out. The results
    // are looked up by their values only from the second file on.
    QMap<int, int> copied;
    if (count > 0) {
        ResultHasher hash_of;
        taken.reserve(count + results.size());
        if (taken.isEmpty()) {
            int index = 0;
            for (const QList<StoredResult>& block : std::as_const(blocks)) {
                for (const StoredResult& result : block) take(hash_of(result), index++);
            }
        }
        // The file of a result taken before, if it holds the same values as
        // `quiz`. Results of this file are taken as they are kept, under the
        // index they will have, and are never copies of each other: results
        // repeated within one file are separate quizzes.
        auto held_elsewhere = [this](int index, const StoredResult& quiz) {
            if (index >= count) return -1;
            const StoredResult& held = result(index);
            return held.file != quiz.file && same_values(held, quiz) ? held.file : -1;
        };
        qsizetype kept = 0;
        for (qsizetype r = 0; r < results.size(); ++r) {
            const StoredResult& quiz = results.at(r);
            const std::uint64_t hash = hash_of(quiz);
            const int index = count + static_cast<int>(kept);
            // One look for the hash, which takes it when it is new.
            const qsizetype before = taken.size();
            int& slot = taken[hash];
            const bool seen = taken.size() == before;
            if (!seen) slot = index;
            int file = -1;
            if (seen) {
                file = held_elsewhere(slot, quiz);
                for (auto found = taken_more.constFind(hash);
                     file < 0 && found != taken_more.cend() && found.key() == hash; ++found) {
                    file = held_elsewhere(found.value(), quiz);
                }
            }
            if (file >= 0) {
                ++copied[file];
                continue;
            }
            if (seen) taken_more.insert(hash, index);
            if (kept != r) results[kept] = std::move(results[r]);
            ++kept;
        }
        results.resize(kept);
    }

    // The moments grow as the results do (room made to measure for each
    // file would copy every moment so far once per file).
    const QString* previous_date = nullptr;
    std::optional<qint64> previous_day;
    for (const StoredResult& result : results) {
        const QString* date_text = text_in(result.date_stamp);
        if (date_text != nullptr && (previous_date == nullptr || *previous_date != *date_text)) {
            previous_date = date_text;
            previous_day = day_of(result.date_stamp);
        }
        moments.append(
            moment_at(date_text != nullptr ? previous_day : std::nullopt, result.time_stamp));
    }
    // Each file's results stay in the list they were read into: moving
    // them into one list would write every result once more, into memory
    // the system hands out afresh.
    const int first_new = count;
    if (results.isEmpty()) return copied;
    count += static_cast<int>(results.size());
    block_starts.append(first_new);
    blocks.append(std::move(results));

    // Only the new results are placed: each joins its child (a new name
    // makes a new child), and only the children who got results are put
    // in order again, by merging their new results into the old.
    QList<int> touched;  // indices into kids
    QList<qsizetype> old_counts;
    const QList<StoredResult>& added = blocks.last();
    // The child of each name stored in this file, by where the name's text
    // is kept: a file's results share one text per name, so a name is
    // looked up by its letters once, not once per result.
    QHash<const QChar*, int> child_of_text;
    auto child_of = [this](const QString& name) {
        auto found = index_of.constFind(name);
        if (found == index_of.cend()) {
            found = index_of.insert(name, static_cast<int>(kids.size()));
            kids.append(Child{});
            kids.last().name = name;
        }
        return found.value();
    };
    for (int r = first_new; r < count; ++r) {
        const StoredResult& result = added.at(r - first_new);
        int kid = 0;
        if (const auto* text = std::get_if<QString>(&result.name)) {
            auto known = child_of_text.constFind(text->constData());
            if (known == child_of_text.cend()) {
                known = child_of_text.insert(text->constData(), child_of(*text));
            }
            kid = known.value();
        } else {
            kid = child_of(stored_text(result.name));
        }
        Child& child = kids[kid];
        if (child.quizzes == static_cast<int>(child.results.size())) {
            // The first new result of this child in this file.
            touched.append(kid);
            old_counts.append(child.results.size());
            child.quizzes = -1;  // marks it touched until the end
        }
        child.results.append(r);
    }

    auto played_before = [this](int a, int b) {
        const qint64 first_moment = moments.at(a);
        const qint64 second_moment = moments.at(b);
        if (first_moment != second_moment) return first_moment < second_moment;
        const StoredResult& first = result(a);
        const StoredResult& second = result(b);
        return std::tie(first.file, first.row_id) < std::tie(second.file, second.row_id);
    };
    for (qsizetype t = 0; t < touched.size(); ++t) {
        Child& child = kids[touched.at(t)];
        const auto middle = child.results.begin() + old_counts.at(t);
        // Oldest first; undated ones before every dated one, in file and row
        // order. One file's results mostly come in that order already.
        if (!std::is_sorted(middle, child.results.end(), played_before)) {
            std::stable_sort(middle, child.results.end(), played_before);
        }
        if (middle != child.results.begin() && middle != child.results.end() &&
            played_before(*middle, *(middle - 1))) {
            std::inplace_merge(child.results.begin(), middle, child.results.end(), played_before);
        }
        child.quizzes = static_cast<int>(child.results.size());
        const int latest = child.results.last();
        child.last_moment = moments.at(latest);
        child.last_date = stored_text(result(latest).date_stamp);
    }
    // Children by name: only a new name moves them.
    if (!std::is_sorted(kids.cbegin(), kids.cend(),
                        [](const Child& a, const Child& b) { return a.name < b.name; })) {
        std::sort(kids.begin(), kids.end(),
                  [](const Child& a, const Child& b) { return a.name < b.name; });
        for (int k = 0; k < kids.size(); ++k) index_of[kids.at(k).name] = k;
    }
    return copied;
}
