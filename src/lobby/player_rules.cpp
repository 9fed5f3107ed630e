// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobby/player_rules.h"

// Turns typed text into an age and an age into a school grade, with no state shared between the
// two.
std::optional<qint64> parse_age(const QString& text) {
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) start = 1;
    // Empty text or a lone sign has no digits to read.
    if (start == text.size()) return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    bool ok = false;
    // Past the digit check, only overflow can fail here.
    const qint64 age = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return age;
}

QString grade_label(qint64 age) {
    if (age < 7) return QStringLiteral("Pra Sekolah");
    // Age 12 gives "Darjah 6".
    if (age <= 12) return QStringLiteral("Darjah %1").arg(age - 6);
    return QStringLiteral("Darjah %1").arg(age);
}
