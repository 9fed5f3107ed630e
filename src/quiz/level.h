// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// How a level's problems are made (see generate_problem).
enum class ProblemForm {
    plus_or_minus,        // a + b or a - b, from 1 to 10 at "beginner", else to 100
    times,                // a × b, a from 2 to 12, b from 1 to 10
    times_bracketed_sum,  // a × (b + c), a from 2 to 12, b and c from 1 to 10
};

// The levels a quiz is played at, in the level menu's order. The number is
// what start_quiz takes and the data file stores; the title and the tooltip
// (the operations it names, not the ones the form makes) are the level menu's,
// and the spoken text says those operations in words for a screen reader,
// which would otherwise read out the brackets and bars. Every question has
// `seconds` on its countdown. The label names the level on the leaderboard,
// on the results screen and in Zelvaro Progress.
struct Level {
    int number;
    const char* title;
    const char* tooltip;
    const char* spoken;
    int seconds;
    ProblemForm form;
    const char* label;
};
inline constexpr std::array<Level, 4> levels{{
    {1, "📘 LEVEL 1 - Basic Operations", "Operation: [ + ] | [ - ]", "Operations: plus, minus", 12,
     ProblemForm::plus_or_minus, "Level 1"},
    {2, "📗 LEVEL 2 - Multiplication", "Operation: [ x ] | [ ÷ ]", "Operations: times, divided by",
     12, ProblemForm::times, "Level 2"},
    {3, "📙 LEVEL 3 - Advanced", "Operation: [ + ] | [ - ] | [ x ] | [ ÷ ]",
     "Operations: plus, minus, times, divided by", 15, ProblemForm::times_bracketed_sum, "Level 3"},
    {4, "📙 LEVEL 4 - Expert",
     "Operation: [ + ] | [ - ] | [ x ] | [ ÷ ] (Combined Operations & Brackets)",
     "Operations: plus, minus, times, divided by, combined, with brackets", 15,
     ProblemForm::times_bracketed_sum, "Level 4"},
}};

// The level with this number; null for a number no level has (a result
// stored by another program, say).
const Level* level_numbered(qint64 number);

// The level with this number; throws std::out_of_range for a number no level
// has.
const Level& level_at(qint64 number);

// A level's label by its number as stored: the level's own, or for a number
// (or any text) no level has, "Level " and the text as it is.
QString level_label(const QString& stored);
QString level_label(qint64 number);
