// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QString>

#include <array>
#include <cstddef>
#include <utility>

// The leaderboard's columns, in the order they stand on screen.
enum class BoardColumn { rank, name, age, level, difficulty, score, date, time, status };

// A column's header and the least width it is given, in pixels.
struct BoardColumnHead {
    BoardColumn column;
    const char* header;
    int width;
};
inline constexpr std::array<BoardColumnHead, 9> board_columns{{
    {BoardColumn::rank, "RANK", 80},
    {BoardColumn::name, "NAME", 250},
    {BoardColumn::age, "AGE", 130},
    {BoardColumn::level, "LEVEL", 130},
    {BoardColumn::difficulty, "DIFFICULTY", 130},
    {BoardColumn::score, "SCORE", 130},
    {BoardColumn::date, "DATE", 130},
    {BoardColumn::time, "TIME", 130},
    {BoardColumn::status, "STATUS", 130},
}};
inline constexpr int board_column_count = int(board_columns.size());

// Where a column stands, counted from 0 at the left.
constexpr int place_of(BoardColumn column) {
    return static_cast<int>(column);
}
constexpr const BoardColumnHead& head_of(BoardColumn column) {
    return board_columns.at(std::size_t(place_of(column)));
}

// How one leaderboard cell is drawn, and what it stands for where its text
// is cut from a longer one (a long name): the whole of that, for the screen
// reader and the tooltip.
struct LeaderboardCell {
    LeaderboardCell(QString shown = {}, QString shade = {}, bool in_bold = false,
                    QString cut_from = {})
        : text(std::move(shown)),
          colour(std::move(shade)),
          bold(in_bold),
          whole(std::move(cut_from)) {}

    QString text;
    QString colour;
    bool bold = false;
    QString whole;  // empty where the text is all there is

    bool operator==(const LeaderboardCell&) const = default;
};

// The cells of one leaderboard line, one for each column, in their order.
struct LeaderboardCells {
    std::array<LeaderboardCell, board_column_count> in_order;

    LeaderboardCell& operator[](BoardColumn column) {
        return in_order.at(std::size_t(place_of(column)));
    }
    const LeaderboardCell& operator[](BoardColumn column) const {
        return in_order.at(std::size_t(place_of(column)));
    }
};

// The cells of the leaderboard line at `rank` (1 for the best).
LeaderboardCells leaderboard_cells(int rank, const LeaderboardRow& row);
