// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class OrbelleApp;
class QObject;

// Makes the end of the desktop session and the signals that ask a program to
// stop (SIGTERM at shutdown, SIGHUP when the terminal goes, SIGINT for Ctrl+C)
// end the game as closing it does, but with no box: one last attempt to store
// what waits, then the event loop ends. The signals are taken on the event
// loop, never inside the signal handler. `context` (the main window) must
// outlive `game`; call once.
void end_quietly_on_shutdown(OrbelleApp* game, QObject* context);
