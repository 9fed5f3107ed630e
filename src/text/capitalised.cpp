// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/capitalised.h"

// Splits after the first UTF-16 unit, so "hARD" gives "H" plus "ard".
QString capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}
