// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTabWidget;

// Gives the tab bar of `tabs` the window's focus mark: a 2 px border in the
// theme's text colour around the current tab while the bar has the keyboard
// focus, in place of the style's own faint one. The tabs are drawn by the
// window's style otherwise (a style sheet would draw every tab anew); the
// style that adds the mark belongs to `tabs`.
void mark_tab_focus(QTabWidget* tabs);
