// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The three difficulties a quiz is played at. The key is what start_quiz takes
// and the data file stores; the caption, on the level menu's buttons, is the
// key with a capital; the colour marks the difficulty on the level menu and
// the leaderboard alike.
struct Difficulty {
    const char* key;
    const char* caption;
    const char* colour;
};
inline constexpr std::array<Difficulty, 3> difficulties{{
    {"beginner", "Beginner", "#4CAF50"},
    {"intermediate", "Intermediate", "#FF9800"},
    {"advance", "Advance", "#f44336"},
}};

// The colour of a key exactly as stored; an empty text for anything else
// ("Beginner" included).
QString difficulty_colour(const QString& key);
