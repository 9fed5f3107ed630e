// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/level.h"

#include <stdexcept>
#include <string>

// Finds levels by scanning the small `levels` table; the throwing lookup and the label by number
// each go through their sibling function.
const Level* level_numbered(qint64 number) {
    for (const Level& level : levels) {
        if (level.number == number) return &level;
    }
    return nullptr;
}

const Level& level_at(qint64 number) {
    const Level* level = level_numbered(number);
    if (level == nullptr) throw std::out_of_range("no level " + std::to_string(number));
    return *level;
}

QString level_label(const QString& stored) {
    for (const Level& level : levels) {
        // Compared as text, so "01" matches no level and comes out as "Level 01".
        if (stored == QString::number(level.number)) return QString::fromUtf8(level.label);
    }
    return QStringLiteral("Level ") + stored;
}

QString level_label(qint64 number) {
    return level_label(QString::number(number));
}
