// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/random.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Everything the game takes from the world outside its own state: time, chance,
// modal boxes and the browser. main() hands in the real ones; tests hand in
// fakes (a manual scheduler, a fixed clock, a seeded engine, scripted boxes).
struct Services {
    // Runs `callback` once, `ms` milliseconds from now, on the event loop.
    std::function<void(int ms, std::function<void()> callback)> after;
    // The local wall clock.
    std::function<QDateTime()> now;
    // Milliseconds on a clock that only moves forward, for timing the
    // countdown (the wall clock may jump).
    std::function<qint64()> steady_ms;
    // Every random draw of the game comes from this one engine.
    Random random;
    // Modal boxes: each returns once the person has closed it. ask() answers
    // true for "yes".
    std::function<void(const QString& title, const QString& text)> inform;
    std::function<void(const QString& title, const QString& text)> error;
    std::function<bool(const QString& title, const QString& text)> ask;
    // Opens an address in the default browser and returns at once.
    std::function<void(const QUrl& address)> open_url;
};

// The real services: precise Qt timers and message boxes owned by `window`
// (a timer whose window is gone never fires), the system clock, an engine
// seeded from the system's entropy, and the desktop's browser.
Services real_services(QWidget* window);
