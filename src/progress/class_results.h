// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/result_reader.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

// A stored value as text, as it is stored: numbers in their usual form (a
// REAL in its shortest exact form), texts unchanged, no value as an empty text.
QString stored_text(const DbValue& value);

// A score the figures can count: a stored whole number or REAL. A text in the
// score column is shown as stored but counts for nothing.
std::optional<double> score_of(const DbValue& value);

// When a result was played, from the date and time texts the game writes
// ("07 Mar 2025", "09:05"), as minutes on a plain calendar (no time zone).
// A missing or unreadable time counts as midnight of that date; a date in
// any other form gives no moment at all.
inline constexpr qint64 unknown_moment = std::numeric_limits<qint64>::min();
qint64 moment_of(const DbValue& date_stamp, const DbValue& time_stamp);

// A line of `points` (in order of x) as it would be drawn `columns` pixels
// wide over x from `first` to `last`: of the points in each column only the
// lowest and the highest are kept, in their order, so a line of any length
// keeps its shape and every peak with at most two points a column. A line
// already that short is kept whole.
QList<QPointF> thinned(const QList<QPointF>& points, double first, double last, int columns);

struct Child {
    QString name;
    int quizzes = 0;
    qint64 last_moment = unknown_moment;
    QString last_date;   // the stored date of the latest result
    QList<int> results;  // indices of ClassResults::result(), oldest first
};

// The results of a class, read from one or more data files. A child is a
// name: the same name in two files is one child, and each result keeps the
// index of its file. Results whose date cannot be read sort before the dated
// ones, in file and row order.
class ClassResults {
public:
    // Takes the results of one more file: only they are placed, so reading
    // files one by one costs as much as reading them as one. A result equal
    // in every stored value to one of another file taken before is the same
    // quiz in a copy of that file: it is counted once, and the answer says
    // how many of them each earlier file (by its index) already held.
    QMap<int, int> add(QList<StoredResult> results);

    // Takes the children registered in one more file.
    void add_players(QList<RegisteredPlayer> players) { registered.append(std::move(players)); }
    const QList<RegisteredPlayer>& players() const { return registered; }

    // How many results were taken, and each of them by its index, in the
    // order taken (0 to result_count() - 1).
    int result_count() const { return count; }
    const StoredResult& result(int index) const {
        // The block holding it: the last to start at or before it.
        const auto after = std::upper_bound(block_starts.cbegin(), block_starts.cend(), index);
        const qsizetype block = after - block_starts.cbegin() - 1;
        return blocks.at(block).at(index - block_starts.at(block));
    }
    // When result(index) was played (moment_of its date and time).
    qint64 moment(int index) const { return moments.at(index); }
    // Sorted by name, in code-point order.
    const QList<Child>& children() const { return kids; }

private:
    // The results of each file taken, as read (copies of results taken
    // before left out), and the index of each file's first result.
    QList<QList<StoredResult>> blocks;
    QList<int> block_starts;
    int count = 0;
    QList<qint64> moments;  // moment_of for each result, by its index
    QList<Child> kids;
    QHash<QString, int> index_of;  // a child's name to its place in kids
    // The results taken, by the hash of their values; made when a second
    // file comes. Several results may share a hash (same_values tells them
    // apart): the first one taken is in `taken`, any others in `taken_more`,
    // which most classes leave empty.
    void take(std::uint64_t hash, int index);
    QHash<std::uint64_t, int> taken;
    QMultiHash<std::uint64_t, int> taken_more;
    QList<RegisteredPlayer> registered;
};
