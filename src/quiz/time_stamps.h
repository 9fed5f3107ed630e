// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The texts a stored result carries for the moment its quiz ended.
// "09:05": 24-hour hours and minutes.
QString time_stamp_text(const QDateTime& moment);
// "05 Mar 2026": English month abbreviations whatever the system's language.
QString date_stamp_text(const QDateTime& moment);
