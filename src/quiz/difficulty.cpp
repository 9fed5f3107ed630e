// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/difficulty.h"

QString difficulty_colour(const QString& key) {
    for (const Difficulty& difficulty : difficulties) {
        // The comparison is exact and case-sensitive; a key that matches no entry falls through
        // the loop.
        if (key == QLatin1String(difficulty.key)) return QString::fromLatin1(difficulty.colour);
    }
    return {};
}
