// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;

// What screen readers hear from labels that change while a screen is shown.
//
// Qt reports a widget that appears (an ObjectShow event, a "showing" change
// on the Linux accessibility bus) and a label whose text or accessible name
// changes (NameChanged). Readers speak the first for the notification role,
// and may speak the second; these helpers choose which a label gets.

// Makes `label` a notice: announced by itself, once, when it appears, as
// `spoken` (words where the label shows signs or emoji).
void make_notice(QLabel* label, const QString& spoken);

// Makes `label` quiet: read as `spoken` when a reader asks, and never
// reported when its text or reading changes. Change the reading with
// set_quiet_reading.
void make_quiet(QLabel* label, const QString& spoken);
void set_quiet_reading(QLabel* label, const QString& spoken);
