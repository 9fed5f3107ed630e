// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;
class QWidget;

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

// Makes `area` a status line for screen readers: the notices inside it are
// read by their words alone, without a word for what kind of thing they are.
void make_status_line(QWidget* area);

// Makes `label` a place for the keyboard focus that a reader reads as
// `spoken`, followed by its details (see set_quiet_details) and nothing else:
// not its text, nor a word for its kind. The details change without an
// accessibility event, so a reader says them when it reads the label (the
// focus arriving, or asked where the player is), never by themselves.
void make_focus_reading(QLabel* label, const QString& spoken);
void set_quiet_details(QLabel* label, const QString& details);

// Lets screen readers hear of the focus arriving in `field` by Tab before the
// field reacts to it. A field taking the focus selects its text and moves its
// cursor, and Qt reports those before the focus itself: a reader (Orca) then
// takes the focus as already there and says nothing of the field. The field
// reacts once control is back in the event loop instead.
void focus_reported_first(QWidget* field);

// Says `words` to a screen reader, once, from a notice of `screen` that shows
// nothing (no text, no size), without moving the focus: now, or as `screen`
// appears, before the focus moves into it. While
// another window (a message box) is active, it waits until `window` is active
// again: a reader stops speaking when a window goes, and would cut the words
// short.
void announce(QWidget* window, QWidget* screen, const QString& words);
