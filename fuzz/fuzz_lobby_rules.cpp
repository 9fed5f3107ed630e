// SPDX-License-Identifier: GPL-3.0-or-later
// The age rule and the leaderboard cell rules on arbitrary input: whatever a
// child types, and whatever a hand-edited or foreign data file holds (text in
// a number column, REAL levels, huge or negative values, broken UTF-8).
// Any undefined behaviour stops the run through the sanitizers; a broken rule
// stops it through abort().

#include "lobby/leaderboard_cells.h"
#include "lobby/player_rules.h"
#include "text/outside_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// `text` without the directional isolate marks the rules put around outside
// text.
QString without_isolates(QString text) {
    text.removeIf([](QChar c) { return c.unicode() == 0x2068 || c.unicode() == 0x2069; });
    return text;
}

DbValue any_value(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return std::monostate{};
        case 1:
            return qint64{data.ConsumeIntegral<qint64>()};
        case 2:
            return data.ConsumeFloatingPoint<double>();
        default:
            return QString::fromStdString(data.ConsumeRandomLengthString(64));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);

    // An age that parses is a number written plainly, and every number
    // written plainly parses to itself; every age has a grade.
    const QString typed = QString::fromStdString(data.ConsumeRandomLengthString(32));
    if (const std::optional<qint64> age = parse_age(typed)) {
        check(parse_age(QString::number(*age)) == age);
        check(!grade_label(*age).isEmpty());
    }
    const qint64 number = data.ConsumeIntegral<qint64>();
    check(parse_age(QString::number(number)) == number);
    check(grade_label(number).startsWith(number < 7 ? QLatin1String("Pra Sekolah")
                                                    : QLatin1String("Darjah ")));

    const int rank = data.ConsumeIntegralInRange(1, 15);
    LeaderboardRow row;
    for (DbValue* value : {&row.name, &row.age, &row.level, &row.difficulty, &row.score,
                           &row.date_stamp, &row.time_stamp, &row.status}) {
        *value = any_value(data);
    }
    const LeaderboardCells cells = leaderboard_cells(rank, row);
    check(cells[BoardColumn::rank].text == QLatin1Char('#') + QString::number(rank));
    check(without_isolates(cells[BoardColumn::name].text).toUcs4().size() <= 20);
    for (const LeaderboardCell& cell : cells.in_order) check(!cell.colour.isEmpty());

    // Outside text keeps every character inside its isolate, and a box names
    // it on one short line.
    const QString outside = QString::fromStdString(data.ConsumeRandomLengthString(256));
    const QString kept = isolated(outside);
    check(kept.contains(outside));
    check(kept == outside || without_isolates(kept).size() == without_isolates(outside).size());
    const QString boxed = for_a_box(outside, 40);
    check(!boxed.contains(QLatin1Char('\n')));
    check(without_isolates(boxed).size() <= 41);
    return 0;
}
