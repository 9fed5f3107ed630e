// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QString>

// Text from outside the program (a stored name) set inside the program's own
// words. Such text is data: it keeps every character, but nothing in it may
// change how the words around it read.

// `text` with its control characters shown as their visible pictures ("␀"
// for a NUL, "␊" for a line feed), so it stays on one line and shows them.
QString visible_controls(const QString& text);

// `text` in a directional isolate when it holds anything that could reorder
// what follows it (right-to-left letters, or a control such as U+202E), so
// the words after it read as they are written; any other text as it is.
QString isolated(const QString& text);

// How a message box names `text`: on one line, at most `most` characters
// (then "…"), and isolated.
QString for_a_box(const QString& text, qsizetype most = 40);

// A file's path in quotes, as the game's sentences name a file.
QString quoted_path(const QString& path);

// One result as a grown-up would note it down, on one line of a box:
// "• Ali: 12 points, Level 2 Advance, SURRENDER, 05 Mar 2026 09:05". (The
// level is written as the table of levels labels it; the text rules sit
// below the quiz's rules, so they write it themselves.)
QString described(const ScoreRecord& record);
