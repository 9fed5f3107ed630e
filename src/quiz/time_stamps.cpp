// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/time_stamps.h"

#include <QLocale>

QString time_stamp_text(const QDateTime& moment) {
    // The C locale keeps the digits and the pattern the same whatever the system's regional
    // settings are.
    return QLocale::c().toString(moment.time(), QStringLiteral("HH:mm"));
}

QString date_stamp_text(const QDateTime& moment) {
    return QLocale::c().toString(moment.date(), QStringLiteral("dd MMM yyyy"));
}
