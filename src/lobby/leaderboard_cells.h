// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>
#include <QString>

// How one leaderboard cell is drawn.
struct LeaderboardCell {
    QString text;
    QString colour;
    bool bold = false;

    bool operator==(const LeaderboardCell&) const = default;
};

// The nine cells of the leaderboard line at `rank` (1 for the best), in column
// order: rank, name, age, level, difficulty, score, date, time, status.
QList<LeaderboardCell> leaderboard_cells(int rank, const LeaderboardRow& row);
