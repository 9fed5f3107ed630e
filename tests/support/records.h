// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stored results for tests, for the rule tests (core only) and the widget
// tests alike.

#include "store/game_database.h"

#include <QString>

#include <utility>

// A result as the game stores one: a finished level 2 "advance" quiz, ended
// 05 Mar 2026 at 09:05 by a player aged 9, unless the caller says otherwise.
inline ScoreRecord a_result(const QString& name, int score, int level = 2,
                            const QString& difficulty = QStringLiteral("advance"),
                            const QString& status = QStringLiteral("FINISHED"),
                            DbValue age = qint64{9}) {
    return {name,
            std::move(age),
            score,
            level,
            difficulty,
            QStringLiteral("09:05"),
            QStringLiteral("05 Mar 2026"),
            status,
            {}};
}
