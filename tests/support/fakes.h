// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fakes for the game's services, shared by the tests and benchmarks.

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/services.h"
#include "lobby/board_line.h"
#include "lobby/leaderboard_cells.h"
#include "quiz/quiz_life.h"
#include "store/sql_values.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <SQLiteCpp/SQLiteCpp.h>

// Virtual time: callbacks run when advance() passes their deadline, in
// deadline order, first come first served on ties. A callback may schedule
// more; those run too if they fall due within the same advance().
class FakeScheduler {
public:
    void after(int ms, std::function<void()> callback) {
        queue.emplace(std::make_pair(now + ms, next_sequence++), std::move(callback));
    }

    void advance(qint64 ms) {
        const qint64 target = now + ms;
        while (!queue.empty() && queue.begin()->first.first <= target) {
            auto due = queue.extract(queue.begin());
            now = due.key().first;
            due.mapped()();
        }
        now = target;
    }

    qint64 elapsed() const { return now; }
    int pending() const { return static_cast<int>(queue.size()); }

private:
    qint64 now = 0;
    qint64 next_sequence = 0;
    std::map<std::pair<qint64, qint64>, std::function<void()>> queue;
};

struct Box {
    QString kind;  // "inform", "error" or "ask"
    QString title;
    QString text;
};

// Boxes that answer at once, or run a script while they are "open" (for
// instance to let virtual time pass behind them).
struct ScriptedBoxes {
    QList<Box> shown;
    // Answers yes/no questions; called while the question is open.
    std::function<bool()> answer = [] {
        return true;
    };

    QList<Box> of_kind(const QString& kind) const {
        QList<Box> result;
        for (const Box& box : shown) {
            if (box.kind == kind) result << box;
        }
        return result;
    }
};

struct FakeWorld {
    FakeScheduler scheduler;
    ScriptedBoxes boxes;
    QList<QUrl> opened;
    QDateTime clock{QDate(2026, 3, 5), QTime(9, 5)};

    Services services(unsigned seed = 1) {
        Services s;
        s.after = [this](int ms, std::function<void()> callback) {
            scheduler.after(ms, std::move(callback));
        };
        s.now = [this] {
            return clock;
        };
        s.steady_ms = [this] {
            return scheduler.elapsed();
        };
        s.random.seed(seed);
        s.inform = [this](const QString& title, const QString& text) {
            boxes.shown.append({QStringLiteral("inform"), title, text});
        };
        s.error = [this](const QString& title, const QString& text) {
            boxes.shown.append({QStringLiteral("error"), title, text});
        };
        s.ask = [this](const QString& title, const QString& text) {
            boxes.shown.append({QStringLiteral("ask"), title, text});
            return boxes.answer();
        };
        s.open_url = [this](const QUrl& address) {
            opened.append(address);
        };
        return s;
    }
};

// A game on fake services, in a fresh temporary working directory (the data
// file is relative to it).
struct GameOnFakes {
    QTemporaryDir directory;
    QString previous = QDir::currentPath();
    FakeWorld world;
    QWidget window;
    std::unique_ptr<OrbelleApp> app;

    explicit GameOnFakes(unsigned seed = 1) {
        QDir::setCurrent(directory.path());
        window.resize(1920, 1080);
        app = std::make_unique<OrbelleApp>(&window, world.services(seed));
    }
    ~GameOnFakes() {
        app.reset();
        QDir::setCurrent(previous);
    }
    QString database_path() const { return directory.filePath(QStringLiteral("kelvora_data.db")); }
};

// --- Reading back what a game left behind ---

// Which quiz is on show or was played last: 1 for the game's first, 0 before.
inline int quiz_number(const OrbelleApp& app) {
    return app.quiz_life() ? app.quiz_life()->number() : 0;
}
inline bool quiz_running(const OrbelleApp& app) {
    return app.quiz_life() && app.quiz_life()->running();
}

// Deletes the screens clear_ui took out of the window.
inline void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every scoreboard row of the file at `path`, in insertion order, read
// straight from the file.
inline QList<ScoreRecord> stored_results(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement select(db,
                             "SELECT name, age, score, level, difficulty, time_stamp, date_stamp, "
                             "status FROM scoreboard ORDER BY id");
    QList<ScoreRecord> rows;
    while (select.executeStep()) rows << sql::record_at(select, 0);
    return rows;
}

// The screens the window holds (its children that are not windows of their
// own, such as message boxes), once the deletions clear_ui queued have run.
// Each is given as the game built it, without the view that scrolls it.
inline QList<QWidget*> screens_in(QWidget* window) {
    flush_deletions();
    QList<QWidget*> screens;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        auto* view = qobject_cast<QScrollArea*>(child);
        screens << (view != nullptr ? view->widget() : child);
    }
    return screens;
}

// What a screen reader reads in each part of `widget` (each cell of a
// leaderboard line), in order.
inline QStringList spoken_parts(QWidget* widget) {
    QStringList names;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        names << node->child(i)->text(QAccessible::Name);
    }
    return names;
}

// Cell `column` of a leaderboard line (or of the header line) as drawn, and
// as a screen reader reads it.
inline const BoardLine::Shown& board_cell(QWidget* line, BoardColumn column) {
    return static_cast<const BoardLine*>(line)->cells().at(place_of(column));
}
inline QString board_spoken(QWidget* line, BoardColumn column) {
    return spoken_parts(line).value(place_of(column));
}

// Whether `shown` is how a one-line label or button shows `whole`: all of it,
// or its beginning followed by "…" where it does not fit.
inline bool shows(const QString& shown, const QString& whole) {
    const QString line = one_line(whole);
    if (shown == line) return true;
    const QString ellipsis(QChar(0x2026));
    return shown.endsWith(ellipsis) && line.startsWith(shown.chopped(1));
}

// A test function that exists to render pictures for a person to look at runs
// only in its own ctest entry, labelled "look" (which sets ZELVARO_LOOK), so a
// pass of the ordinary run is never read as a check of how a screen looks.
#define ONLY_WHEN_LOOKING()                         \
    if (!qEnvironmentVariableIsSet("ZELVARO_LOOK")) \
    QSKIP("renders pictures; run with: ctest -L look")

// Where a test saves a screenshot: $ZELVARO_SCREENSHOTS (made if missing), or
// the temporary folder.
inline QString screenshot_path(const QString& name) {
    const QString folder = qEnvironmentVariable("ZELVARO_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}
