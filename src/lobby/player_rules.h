// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Reads an age as typed (already trimmed): an optional "+" or "-" followed by
// ASCII decimal digits and nothing else. No value for anything else, and for a
// number too large to store.
std::optional<qint64> parse_age(const QString& text);

// The school grade for an age: "Pra Sekolah" below 7, "Darjah 1" at 7 and so
// on; from 13 on the age itself ("Darjah 13").
QString grade_label(qint64 age);
