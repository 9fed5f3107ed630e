// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobby/leaderboard_cells.h"

#include "quiz/difficulty.h"
#include "quiz/level.h"
#include "text/capitalised.h"
#include "text/outside_text.h"

// Each column's head stands at the column's place.
static_assert([] {
    for (int place = 0; place < board_column_count; ++place) {
        if (place_of(board_columns.at(std::size_t(place)).column) != place) return false;
    }
    return true;
}());

namespace {

const QString gold = QStringLiteral("#FFD700");
const QString white = QStringLiteral("#FFFFFF");
const QString cyan = QStringLiteral("#00D4FF");
const QString green = QStringLiteral("#2ECC71");
const QString orange = QStringLiteral("#FFA500");
const QString red = QStringLiteral("#FF4444");
const QString status_green = QStringLiteral("#4CAF50");
const QString dash = QStringLiteral("-");

constexpr int name_width = 20;
constexpr int cut_name_width = 18;

QString text_of(const DbValue& value) {
    if (const auto* number = std::get_if<qint64>(&value)) return QString::number(*number);
    if (const auto* real = std::get_if<double>(&value)) return QString::number(*real);
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return {};
}

// No value, an empty text and the number 0 all show as "-".
bool is_empty(const DbValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return true;
    if (const auto* number = std::get_if<qint64>(&value)) return *number == 0;
    if (const auto* real = std::get_if<double>(&value)) return *real == 0.0;
    return std::get<QString>(value).isEmpty();
}

QString text_or_dash(const DbValue& value) {
    return is_empty(value) ? dash : text_of(value);
}

QString value_or_dash(const DbValue& value) {
    return std::holds_alternative<std::monostate>(value) ? dash : text_of(value);
}

// Names are cut by characters as a person counts them (code points), so an
// emoji is never split in half. The name's own characters never reorder the
// ".." after it.
QString shortened_name(const QString& name) {
    const QList<uint> characters = name.toUcs4();
    if (characters.size() <= name_width) return name;
    return isolated(QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                      cut_name_width)) +
           QStringLiteral("..");
}

// A level shows its label; a stored value no level has shows as stored,
// whatever its kind: "Level 2.5" for a REAL, never a number forced into an
// integer it may not fit.
QString level_text(const DbValue& level) {
    return is_empty(level) ? dash : level_label(text_of(level));
}

}  // namespace

LeaderboardCells leaderboard_cells(int rank, const LeaderboardRow& row) {
    const QString row_colour = rank == 1 ? gold : white;

    const QString stored_difficulty = text_of(row.difficulty);
    QString difficulty_shade = difficulty_colour(stored_difficulty);
    if (difficulty_shade.isEmpty()) difficulty_shade = row_colour;

    const QString status = is_empty(row.status) ? dash : text_of(row.status).toUpper();
    // A score of 0 is a real score; only a missing one shows "-".
    const QString score = value_or_dash(row.score).rightJustified(4, QLatin1Char(' '));

    const QString name = value_or_dash(row.name);
    const QString shown_name = shortened_name(name);

    LeaderboardCells cells;
    cells[BoardColumn::rank] = {QStringLiteral("#%1").arg(rank), row_colour, true};
    cells[BoardColumn::name] = {shown_name, row_colour, false,
                                shown_name == name ? QString() : name};
    cells[BoardColumn::age] = {text_or_dash(row.age), row_colour, false};
    cells[BoardColumn::level] = {level_text(row.level), cyan, true};
    cells[BoardColumn::difficulty] = {
        is_empty(row.difficulty) ? dash : capitalised(stored_difficulty), difficulty_shade, false};
    cells[BoardColumn::score] = {score, green, true};
    cells[BoardColumn::date] = {text_or_dash(row.date_stamp), row_colour, false};
    cells[BoardColumn::time] = {text_or_dash(row.time_stamp), orange, false};
    cells[BoardColumn::status] = {status, status == QLatin1String("SURRENDER") ? red : status_green,
                                  true};
    return cells;
}
