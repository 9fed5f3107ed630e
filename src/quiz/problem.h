// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/random.h"
#include "quiz/level.h"

#include <QList>
#include <QString>

// One arithmetic question: the text as shown (without " = ?") and its answer,
// which is never negative.
struct Problem {
    QString text;
    int answer = 0;
};

// Makes a problem of a level's form for a difficulty key. Only the plus-or-minus
// form looks at the difficulty ("beginner" draws from 1..10, every other key
// from 1..100). Draws happen in reading order: the operator first, then the
// numbers left to right. By number, a number no level has throws
// std::out_of_range.
Problem generate_problem(const Level& level, const QString& difficulty, Random& random);
Problem generate_problem(int level, const QString& difficulty, Random& random);

// A problem's text in words, for screen readers: "7 × (3 + 4)" becomes
// "7 times open bracket 3 plus 4 close bracket".
QString spoken_problem(const QString& text);

// Four different options, none negative, one of them `correct`, shuffled. The
// wrong ones lie within 10 of `correct`.
QList<int> answer_options(int correct, Random& random);
