// SPDX-License-Identifier: GPL-3.0-or-later
// The game's time and memory budgets, each beside its floor: a bare Qt window
// with one label, measured in the same run in the same way.
//
//   bench_budgets [launches = 10] [switches = 60]
//       prints the whole table: start-up (each launch a fresh process) and
//       screen switches, on the offscreen platform and, when a display is
//       there (run it under xvfb-run), on X11. When valgrind is installed,
//       also the instructions to the first complete frame and per switch,
//       counted by callgrind (see counted_instructions).
//   bench_budgets launch game|bare [watch]
//       one start-up; at the end of the first complete frame prints
//       "ready <cpu ms since main> <cpu ms since exec> <peak rss KiB>" and
//       ends (see FirstFrame); with "watch", counts the paints of the next
//       half second first. Under callgrind, counting stops at that frame.
//   bench_budgets hold
//       stays connected to the display until its standard input closes (see
//       DisplayHold).
//   bench_budgets shots FOLDER
//       saves every screen at 1920x1080 as PNG pictures into FOLDER, and the
//       home screen at 640x400, where its scroll bars show.
//   bench_budgets compare BEFORE AFTER
//       compares the pictures of two such folders pixel by pixel.
//   bench_budgets board
//       times the leaderboard read on files of 10^3, 10^5 and 10^6 results.
//   bench_budgets switches [count] [screen]
//       switches screens in this process, on the platform QT_QPA_PLATFORM names,
//       and prints one line per screen. Under callgrind started with
//       --collect-atstart=no, only the timed part of each switch is counted.
//
// A switch is what a click costs before the child sees the new screen: the old
// screen cleared, the new one built, laid out and painted for the first time.
// It is timed from the call that builds the screen to the end of its first
// painting (see TimedApplication). The old screen's deferred deletion and any later
// repaint are not in it; the paints column counts every paint event the switch
// caused until the window is idle again (a second layout pass shows there).
//
// CPU time is what holds on a shared machine; wall time moves with the load.
// With BENCH_TRACE set, every event handled during a switch is printed
// (depth, type, class, object name), which shows where a second pass starts.

#include "app/app_identity.h"
#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/shutdown.h"
#include "app/theme.h"
#include "store/game_database.h"
#include "support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_CALLGRIND 1
#endif

namespace {

// Under callgrind, turns the counting of instructions on or off (it starts on
// unless callgrind was told --collect-atstart=no); elsewhere does nothing.
void toggle_counting() {
#ifdef BENCH_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

double process_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double p90(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

// --- One start-up ---

// CPU time of this process when main() began: what the dynamic loader and
// the libraries' initialisers cost before it.
double cpu_at_main = 0;

double rusage_cpu_ms(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Watches the window's first complete painting pass.
//
// The window's own paint event comes first in a pass, before any widget in it
// is drawn, so the clock cannot stop there. Every widget of one pass is
// painted from inside one event handled at the top of the event loop (the
// window's expose or its update request), which then flushes the backing
// store to the screen. The frame is complete when such a top-level event
// returns, having painted widgets of the window, and every widget of the
// window that is visible has by then been painted at least once. At that
// moment the process prints "ready <CPU ms since main> <CPU ms since process
// start> <peak RSS KiB>" and ends at once (_exit), so that tearing down is in
// no figure and the parent's wait4() sees the same moment.
//
// With `watch_after`, it instead goes on for half a second and prints
// "after <paints>": the paint events that came after the first frame (0 when
// that frame was the whole of the start-up's painting).
class FirstFrame : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = window != nullptr && event->type() == QEvent::Paint &&
                           receiver->isWidgetType() &&
                           static_cast<QWidget*>(receiver)->window() == window;
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        if (paint) {
            painted.insert(receiver);
            ++paints;
            if (reported) ++paints_after;
            if (reported && qEnvironmentVariableIsSet("BENCH_TRACE")) {
                auto* w = static_cast<QWidget*>(receiver);
                std::fprintf(stderr, "later %s %s %d %d %d %d\n", w->metaObject()->className(),
                             qPrintable(w->objectName()), w->x(), w->y(), w->width(), w->height());
            }
        }
        if (depth == 0 && paints > 0 && !reported && all_painted()) report();
        if (depth == 0 && paint_seen != paints && !reported &&
            qEnvironmentVariableIsSet("BENCH_TRACE")) {
            paint_seen = paints;
            for (QWidget* w : window->findChildren<QWidget*>())
                if (!w->isWindow() && w->isVisible() && !painted.contains(w) &&
                    !w->visibleRegion().isEmpty())
                    std::fprintf(stderr, "unpainted %s %s %d %d %d %d\n",
                                 w->metaObject()->className(), qPrintable(w->objectName()), w->x(),
                                 w->y(), w->width(), w->height());
        }
        return handled;
    }

    QWidget* window = nullptr;
    bool watch_after = false;

private:
    bool all_painted() const {
        if (!painted.contains(window)) return false;
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        return std::all_of(widgets.begin(), widgets.end(), [this](QWidget* widget) {
            return widget->isWindow() || !widget->isVisible() || painted.contains(widget) ||
                   widget->visibleRegion().isEmpty();
        });
    }

    void report() {
        toggle_counting();  // the frame is complete: callgrind counts no further
        reported = true;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("ready %.2f %.2f %ld\n", process_cpu_ms() - cpu_at_main, rusage_cpu_ms(usage),
                    usage.ru_maxrss);
        std::fflush(stdout);
        if (!watch_after) _exit(0);
        QTimer::singleShot(500, this, [this] {
            std::printf("after %d\n", paints_after);
            std::fflush(stdout);
            _exit(0);
        });
    }

    QSet<QObject*> painted;
    int depth = 0;
    int paints = 0;
    int paints_after = 0;
    int paint_seen = 0;
    bool reported = false;
};

// Starts as the game's main() does. The floor is the smallest real program:
// a window with one label, as large as its screen at its top-left corner, as
// the game's window is.
int launch_once(int argc, char* argv[], bool game, bool watch_after) {
    FirstFrame application(argc, argv);
    application.watch_after = watch_after;
    std::unique_ptr<OrbelleApp> app;
    if (game) {
        QGuiApplication::setDesktopFileName(app_id());
        theme::apply(application);
    }
    QWidget window;
    if (game) {
        app = start_game(&window, real_services(&window));
        if (!app) return 1;
        end_quietly_on_shutdown(app.get(), &window);
    } else {
        window.setWindowTitle(QStringLiteral("bare"));
        window.resize(window.screen()->size());
        window.move(0, 0);
        auto* box = new QVBoxLayout(&window);
        box->addWidget(new QLabel(QStringLiteral("Zelvaro")));
    }
    application.window = &window;
    if (game) set_window_icon_after_first_frame(&window);
    window.show();
    return application.exec();
}

struct Launch {
    double wall_ms = -1;
    double cpu_ms = -1;        // from main() to the first complete frame
    double cpu_total_ms = -1;  // from exec() on: loading the libraries too
    double peak_mib = -1;
    int paints_after = -1;  // only when watched after the first frame
    int status = -1;        // as wait4() gave it
    std::string output;     // what the child printed
};

// Starts `program launch MODE` with fork and exec and times it from the fork:
// wall time to its "ready" line, and CPU time and peak memory of the whole
// child (wait4), which ends right after that line.
Launch launch_and_wait(const QString& program, const QString& mode,
                       const std::vector<std::string>& environment, bool watch_after = false) {
    const std::string path = program.toStdString();
    const std::string which = mode.toStdString();
    std::vector<char*> args{const_cast<char*>(path.c_str()), const_cast<char*>("launch"),
                            const_cast<char*>(which.c_str())};
    if (watch_after) args.push_back(const_cast<char*>("watch"));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(out[1]);
    Launch launch;
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, std::size_t(got));
        if (launch.wall_ms < 0 && text.find('\n') != std::string::npos) {
            launch.wall_ms = clock.nsecsElapsed() / 1e6;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    launch.status = status;
    launch.output = text;
    double from_main = 0, total = 0;
    long peak = 0;
    if (std::sscanf(text.c_str(), "ready %lf %lf %ld", &from_main, &total, &peak) != 3) {
        launch.wall_ms = -1;
        return launch;
    }
    launch.cpu_ms = from_main;
    launch.cpu_total_ms = rusage_cpu_ms(usage);
    launch.peak_mib = usage.ru_maxrss / 1024.0;
    const std::size_t after = text.find("after ");
    if (after != std::string::npos) launch.paints_after = std::atoi(text.c_str() + after + 6);
    return launch;
}

// An X server started alone (xvfb-run) resets itself each time its last
// client disconnects, and while it resets a new client's connection is
// refused. Launches that follow each other at once would then fail to start
// now and then ("could not connect to display"), which a launch started by
// hand, seconds after the last one, never meets. On a desktop other clients
// (the window manager, the panel) are always connected; a process of our own
// that holds a connection for the whole X11 half plays their part. It is idle
// the whole time and ends when its standard input closes, so also when the
// bench ends without cleaning up.
int hold_display(int argc, char* argv[]) {
    const QGuiApplication application(argc, argv);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [] {
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    std::printf("held\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

class DisplayHold {
public:
    DisplayHold(const QString& self, const QProcessEnvironment& environment) {
        holder.setProcessEnvironment(environment);
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(self, {QStringLiteral("hold")});
        if (!holder.waitForReadyRead(10000) || !holder.readLine().startsWith("held")) {
            std::fprintf(stderr, "could not hold a connection to the display\n");
            std::exit(1);
        }
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    ~DisplayHold() {
        holder.closeWriteChannel();
        if (!holder.waitForFinished(5000)) holder.kill();
    }

private:
    QProcess holder;
};

// --- Screen switches, in one process ---

// An application that notes when the first painting of a switch is over.
//
// The first pass is every paint of a widget inside the watched window from the
// first one until the next event that is not a paint is handled at the top
// level (a second layout pass, say). It ends when the last of its paints, or
// the top-level event that held them (and then also flushed them to the
// screen), returns. A screen may be painted from inside its own handler
// (repaint()) and then still do work: that work is not in the first paint.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // With `count`, callgrind counts the instructions of this switch until
    // its first painting is over (see end_counting).
    void start(QWidget* watched, bool count) {
        window = watched;
        paints = 0;
        pass_over = false;
        if (count) {
            counting = true;
            toggle_counting();
        }
        clock.start();
        cpu_start = process_cpu_ms();
    }

    void end_counting() {
        if (!counting) return;
        counting = false;
        toggle_counting();
    }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = window != nullptr && event->type() == QEvent::Paint &&
                           receiver->isWidgetType() && receiver != window &&
                           static_cast<QWidget*>(receiver)->window() == window;
        if (!paint && depth == 0 && paints > 0) {
            pass_over = true;
            end_counting();
        }
        if (window != nullptr && qEnvironmentVariableIsSet("BENCH_TRACE") && depth <= 1)
            std::fprintf(stderr, "%d %d %s %s\n", depth, int(event->type()),
                         receiver->metaObject()->className(), qPrintable(receiver->objectName()));
        const int paints_before = paints;
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        if (paint) ++paints;
        if (!pass_over && paints > paints_before && (paint || depth == 0)) {
            wall_ms = clock.nsecsElapsed() / 1e6;
            cpu_ms = process_cpu_ms() - cpu_start;
        }
        return handled;
    }

    QWidget* window = nullptr;
    int paints = 0;
    bool pass_over = false;
    double wall_ms = 0;
    double cpu_ms = 0;

private:
    int depth = 0;
    bool counting = false;
    QElapsedTimer clock;
    double cpu_start = 0;
};

TimedApplication* timed_app() {
    return static_cast<TimedApplication*>(qApp);
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    flush_deletions();
}

struct Switches {
    std::vector<double> wall, cpu, paints;
};

// Times `action` from its call to the end of the first painting of `window`
// that follows; `prepare` runs untimed before each.
Switches time_switches(QWidget& window, int count, const std::function<void()>& prepare,
                       const std::function<void()>& action) {
    TimedApplication& watch = *timed_app();
    Switches result;
    constexpr int warm_up = 5;
    for (int i = 0; i < warm_up + count; ++i) {
        prepare();
        settle();
        QElapsedTimer limit;
        limit.start();
        watch.start(&window, i >= warm_up);
        action();
        while (watch.paints == 0 && limit.elapsed() < 5000) QCoreApplication::processEvents();
        // A pass that no later event ended is over by now.
        watch.end_counting();
        settle();
        watch.window = nullptr;
        if (watch.paints == 0) {
            std::fprintf(stderr, "a switch never painted\n");
            std::exit(1);
        }
        if (i < warm_up) continue;
        result.wall.push_back(watch.wall_ms);
        result.cpu.push_back(watch.cpu_ms);
        result.paints.push_back(watch.paints);
    }
    return result;
}

void print_switches(const char* name, const Switches& s) {
    std::printf("switch %s %.3f %.3f %.3f %.0f\n", name, median(s.wall), p90(s.wall), median(s.cpu),
                median(s.paints));
    std::fflush(stdout);
}

void fill_board(const QString& path) {
    const GameDatabase database(path);
    for (int i = 0; i < 15; ++i) {
        database.add_result({QStringLiteral("Player %1").arg(i),
                             9,
                             40 * i,
                             1 + i % 4,
                             QStringLiteral("advance"),
                             QStringLiteral("09:05"),
                             QStringLiteral("05 Mar 2026"),
                             QStringLiteral("FINISHED"),
                             {}});
    }
    for (const char* name : {"Aisyah", "Arjun", "Mei Ling", "Wei Jie"}) {
        database.add_player(QString::fromLatin1(name), 9, QStringLiteral("Darjah 3"));
    }
}

// `only`, when given, names the one screen to switch to (for a profiler).
int run_switches(int argc, char* argv[], int count, const QString& only) {
    TimedApplication application(argc, argv);
    const auto measure = [&](const char* name, QWidget& window,
                             const std::function<void()>& prepare,
                             const std::function<void()>& action) {
        if (only.isEmpty() || only == QLatin1String(name)) {
            print_switches(name, time_switches(window, count, prepare, action));
        }
    };
    theme::apply(application);
    const auto nothing = [] {
    };

    {
        // The floor: one label replaced by another, the way the game replaces
        // a screen.
        QWidget window;
        window.resize(1920, 1080);
        auto* box = new QVBoxLayout(&window);
        window.show();
        settle();
        QPointer<QLabel> shown;
        measure("floor", window, nothing, [&] {
            if (shown) {
                shown->hide();
                shown->setParent(nullptr);
                shown->deleteLater();
            }
            shown = new QLabel(QStringLiteral("Zelvaro"));
            box->addWidget(shown);
            shown->show();
        });
    }
    {
        GameOnFakes game;
        game.window.resize(1920, 1080);  // the offscreen screen is smaller
        game.window.show();
        settle();
        measure("home_empty", game.window, nothing, [&] { game.app->show_profile_selection(); });
    }
    {
        GameOnFakes game;
        fill_board(game.database_path());
        game.window.resize(1920, 1080);  // the offscreen screen is smaller
        game.window.show();
        settle();
        measure("home_15", game.window, nothing, [&] { game.app->show_profile_selection(); });
        measure(
            "level_menu", game.window, [&] { game.app->show_profile_selection(); },
            [&] {
                game.app->login_player(QStringLiteral("Aisyah"), 9, QStringLiteral("Darjah 3"));
            });
        // The next question, once the feedback of the previous one shows.
        const auto fresh_quiz = [&] {
            game.app->start_quiz(1, QStringLiteral("advance"));
        };
        fresh_quiz();
        measure(
            "question", game.window,
            [&] {
                if (game.app->q_count >= game.app->total_questions - 1) fresh_quiz();
                game.app->process_answer(game.app->correct_val);
            },
            [&] { game.world.scheduler.advance(1000); });
        // Each one stores its result, as at the end of a quiz.
        measure("results", game.window, fresh_quiz, [&] { game.app->show_final_results(); });
    }
    return 0;
}

// --- The screens' pictures, to show that a change left them as they were ---

// Saves each screen as the window shows it at 1920x1080 into `folder`.
int save_shots(int argc, char* argv[], const QString& folder) {
    QApplication application(argc, argv);
    theme::apply(application);
    QDir().mkpath(folder);
    const QString into = QDir(folder).absolutePath();
    const auto shoot = [&](QWidget& window, const char* name) {
        settle();
        return window.grab().save(into + QLatin1Char('/') + QLatin1String(name) +
                                  QStringLiteral(".png"));
    };
    bool saved = true;
    {
        GameOnFakes game;
        game.window.resize(1920, 1080);  // the offscreen screen is smaller
        game.window.show();
        saved &= shoot(game.window, "home_empty");
    }
    GameOnFakes game;
    fill_board(game.database_path());
    game.window.resize(1920, 1080);  // the offscreen screen is smaller
    game.window.show();
    game.app->show_profile_selection();
    saved &= shoot(game.window, "home_15");
    game.app->login_player(QStringLiteral("Aisyah"), 9, QStringLiteral("Darjah 3"));
    saved &= shoot(game.window, "level_menu");
    game.app->start_quiz(1, QStringLiteral("advance"));
    saved &= shoot(game.window, "question_first");
    game.app->process_answer(game.app->correct_val);
    saved &= shoot(game.window, "feedback_correct");
    game.world.scheduler.advance(1000);
    saved &= shoot(game.window, "question_next");
    game.app->process_answer(game.app->correct_val + 1);
    saved &= shoot(game.window, "feedback_wrong");
    game.world.scheduler.advance(1000);
    game.app->show_final_results();
    saved &= shoot(game.window, "results");
    game.app->show_profile_selection();
    saved &= shoot(game.window, "home_16");
    // Too small for the screen: its scroll bars show.
    game.window.resize(640, 400);
    saved &= shoot(game.window, "home_16_small");
    return saved ? 0 : 1;
}

// Compares the pictures of two folders pixel by pixel; fails on any difference.
int compare_shots(const QString& before, const QString& after) {
    int different = 0;
    const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& name : names) {
        const QImage a = QImage(QDir(before).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(QDir(after).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        qint64 pixels = 0;
        if (a.size() != b.size()) {
            pixels = -1;
        } else {
            for (int y = 0; y < a.height(); ++y) {
                const auto* line_a = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* line_b = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) pixels += line_a[x] != line_b[x];
            }
        }
        std::printf("%-24s %dx%d  %s\n", qPrintable(name), a.width(), a.height(),
                    pixels == 0  ? "identical"
                    : pixels < 0 ? "sizes differ"
                                 : qPrintable(QStringLiteral("%1 pixels differ").arg(pixels)));
        different += pixels != 0;
    }
    if (names.isEmpty()) std::printf("no pictures in %s\n", qPrintable(before));
    return different == 0 && !names.isEmpty() ? 0 : 1;
}

// --- The leaderboard's read on a large file ---

// Times the home screen's leaderboard read on files of 10^3, 10^5 and 10^6
// results (CPU time, median of five reads, the file in the page cache), next
// to the same top 15 found by a query that sorts only the scores and then
// reads the 15 rows by their ids.
int time_board_reads() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kelvora_data.db"));
    const GameDatabase database(path);
    database.init_database();
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    std::printf("| results | leaderboard() CPU ms | scores first, then 15 rows, CPU ms |\n");
    std::printf("|---|---|---|\n");
    qint64 stored = 0;
    std::mt19937 random(7);
    for (const qint64 size : {qint64(1000), qint64(100000), qint64(1000000)}) {
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO scoreboard (name, age, score, level, difficulty, "
                                 "time_stamp, date_stamp, status) VALUES (?, 9, ?, ?, 'advance', "
                                 "'09:05', '05 Mar 2026', 'FINISHED')");
        for (; stored < size; ++stored) {
            insert.bind(1, "Player " + std::to_string(stored % 5000));
            insert.bind(2, int(random() % 750));
            insert.bind(3, int(1 + stored % 4));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        std::vector<double> plain, by_id;
        for (int i = 0; i < 6; ++i) {
            double before = process_cpu_ms();
            const auto rows = database.leaderboard();
            if (i > 0) plain.push_back(process_cpu_ms() - before);
            before = process_cpu_ms();
            SQLite::Statement select(
                db,
                "SELECT name, age, level, difficulty, score, date_stamp, time_stamp, status FROM "
                "scoreboard WHERE id IN (SELECT id FROM scoreboard ORDER BY score DESC LIMIT 15) "
                "ORDER BY score DESC");
            int count = 0;
            while (select.executeStep()) ++count;
            if (i > 0) by_id.push_back(process_cpu_ms() - before);
            if (rows.size() != 15 || count != 15) return 1;
        }
        std::printf("| %lld | %.2f | %.2f |\n", static_cast<long long>(size), median(plain),
                    median(by_id));
        std::fflush(stdout);
    }
    return 0;
}

// --- Instructions, counted by callgrind ---

// Runs this program with `arguments` under callgrind and returns the
// instructions it counted, or -1 when valgrind is not installed or the run
// failed. Counting starts at exec (the dynamic loader included) or, with
// `from_start` false, only where the program turns it on.
//
// Instructions are exact and the same from run to run, where CPU time moves
// with the load and differs between machines of the same kind.
double counted_instructions(const QString& self, const QStringList& arguments,
                            const QProcessEnvironment& environment, bool from_start) {
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) return -1;
    const QTemporaryDir out;
    QStringList all{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") +
                                                            out.filePath(QStringLiteral("cg.%p"))};
    if (!from_start) all << QStringLiteral("--collect-atstart=no");
    all << self << arguments;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(valgrind, all);
    if (!child.waitForStarted()) return -1;
    // valgrind runs the program in its own process: this file is the
    // program's, not that of a child it forks.
    const QString file = out.filePath(QStringLiteral("cg.") + QString::number(child.processId()));
    child.waitForFinished(-1);
    QFile counts(file);
    if (child.exitStatus() != QProcess::NormalExit || !counts.open(QIODevice::ReadOnly)) return -1;
    while (!counts.atEnd()) {
        const QByteArray line = counts.readLine().trimmed();
        if (line.startsWith("totals:") || line.startsWith("summary:")) {
            return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return -1;
}

// Instructions of one switch to each screen: `count` switches counted, each
// from the call that builds the screen to the end of its first painting.
std::map<QString, double> instructions_per_switch(const QString& self,
                                                  const QProcessEnvironment& environment,
                                                  const QStringList& screens) {
    constexpr int count = 5;
    std::map<QString, double> result;
    for (const QString& screen : screens) {
        const double counted = counted_instructions(
            self, {QStringLiteral("switches"), QString::number(count), screen}, environment, false);
        result[screen] = counted < 0 ? -1 : counted / count;
    }
    return result;
}

QString load_average() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readLine().split(' ').first());
}

// --- The table ---

void run_platform(const QString& self, const QString& platform, int launches, int switches) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    std::vector<std::string> child_environment;
    for (const QString& entry : environment.toStringList()) {
        child_environment.push_back(entry.toStdString());
    }

    std::unique_ptr<DisplayHold> hold;
    if (platform == QLatin1String("xcb")) hold = std::make_unique<DisplayHold>(self, environment);

    const QString load_at_start = load_average();
    // Each kind once more, watched after its first frame: a start-up that
    // paints again later would make the first frame's clock too kind.
    const Launch bare_watched =
        launch_and_wait(self, QStringLiteral("bare"), child_environment, true);
    const Launch game_watched =
        launch_and_wait(self, QStringLiteral("game"), child_environment, true);
    std::vector<Launch> bare, game;
    for (int i = 0; i < launches; ++i) {
        bare.push_back(launch_and_wait(self, QStringLiteral("bare"), child_environment));
        game.push_back(launch_and_wait(self, QStringLiteral("game"), child_environment));
    }
    const auto column = [](const std::vector<Launch>& runs, auto field) {
        std::vector<double> values;
        for (const Launch& run : runs) values.push_back(run.*field);
        return values;
    };
    for (const auto& runs : {bare, game, {bare_watched, game_watched}}) {
        for (const Launch& run : runs) {
            if (run.wall_ms < 0 || run.cpu_ms < 0) {
                std::fprintf(stderr,
                             "a launch never completed its first frame (wait status %d, "
                             "printed \"%s\")\n",
                             run.status, run.output.c_str());
                std::exit(1);
            }
        }
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(self, {QStringLiteral("switches"), QString::number(switches)});
    child.waitForFinished(-1);
    std::map<QString, std::vector<double>> screens;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 6 || fields.first() != "switch") continue;
        screens[QString::fromLatin1(fields.at(1))] = {
            fields.at(2).toDouble(), fields.at(3).toDouble(), fields.at(4).toDouble(),
            fields.at(5).toDouble()};
    }
    if (screens.size() != 6) {
        std::fprintf(stderr, "the switches on %s failed:\n%s\n", qPrintable(platform),
                     child.readAllStandardError().constData());
        std::exit(1);
    }

    const QString load_at_end = load_average();

    // Exact counts, taken after the timed runs so they slow none of them.
    const double bare_instructions = counted_instructions(
        self, {QStringLiteral("launch"), QStringLiteral("bare")}, environment, true);
    const double game_instructions = counted_instructions(
        self, {QStringLiteral("launch"), QStringLiteral("game")}, environment, true);
    const std::map<QString, double> per_switch = instructions_per_switch(
        self, environment,
        {QStringLiteral("floor"), QStringLiteral("home_empty"), QStringLiteral("home_15"),
         QStringLiteral("level_menu"), QStringLiteral("question"), QStringLiteral("results")});

    std::printf(
        "\n%s (%d launches each, %d switches per screen; load average %s at the start, "
        "%s at the end)\n",
        platform == QLatin1String("xcb") ? "Xvfb (xcb)" : "offscreen", launches, switches,
        qPrintable(load_at_start), qPrintable(load_at_end));
    std::printf("| %-44s | %9s | %9s | %7s | %-9s |\n", "figure", "floor", "game", "ratio",
                "budget");
    std::printf("|%s|%s|%s|%s|%s|\n", "----------------------------------------------",
                "-----------", "-----------", "---------", "-----------");
    const auto row = [](const char* name, double floor, double value, const char* budget) {
        if (floor > 0) {
            std::printf("| %-44s | %9.2f | %9.2f | %6.2fx | %-9s |\n", name, floor, value,
                        value / floor, budget);
        } else {
            std::printf("| %-44s | %9.2f | %9.2f | %7s | %-9s |\n", name, floor, value, "-",
                        budget);
        }
    };
    const bool counted = bare_instructions > 0 && game_instructions > 0;
    if (counted) {
        row("start-up instructions to first frame, M", bare_instructions / 1e6,
            game_instructions / 1e6, "<= 2.6x");
    }
    row("start-up peak memory to first frame, MiB", median(column(bare, &Launch::peak_mib)),
        median(column(game, &Launch::peak_mib)), "<= 1.2x");
    row("start-up CPU, main to first frame, ms", median(column(bare, &Launch::cpu_ms)),
        median(column(game, &Launch::cpu_ms)), "");
    row("start-up CPU, exec to first frame, ms", median(column(bare, &Launch::cpu_total_ms)),
        median(column(game, &Launch::cpu_total_ms)), "");
    row("start-up wall, fork to first frame, ms", median(column(bare, &Launch::wall_ms)),
        median(column(game, &Launch::wall_ms)), "");
    row("paint events after the first frame (0.5 s)", bare_watched.paints_after,
        game_watched.paints_after, "");
    const std::vector<double>& floor = screens[QStringLiteral("floor")];
    const struct {
        const char* key;
        const char* name;
        const char* budget;
    } shown[] = {
        {"home_empty", "home empty", "<= 30x"},
        {"home_15", "home, 15 results", "<= 30x"},
        {"level_menu", "level menu", "<= 30x"},
        {"question", "question after feedback", "<= 30x"},
        {"results", "results (stores the result)", "<= 30x"},
    };
    for (const auto& screen : shown) {
        const std::vector<double>& figures = screens[QString::fromLatin1(screen.key)];
        const QByteArray name = QByteArray(screen.name);
        row((name + ": median ms").constData(), floor[0], figures[0], screen.budget);
        row((name + ": p90 ms").constData(), floor[1], figures[1], "");
        row((name + ": CPU median ms").constData(), floor[2], figures[2], "");
        row((name + ": paint events").constData(), floor[3], figures[3], "");
        const double instructions = per_switch.at(QString::fromLatin1(screen.key));
        const double floor_instructions = per_switch.at(QStringLiteral("floor"));
        if (instructions > 0 && floor_instructions > 0) {
            row((name + ": instructions, M").constData(), floor_instructions / 1e6,
                instructions / 1e6, "");
        }
    }
    if (!counted) {
        std::printf("(no instruction counts: they need valgrind, with its callgrind tool)\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    cpu_at_main = process_cpu_ms();
    if (argc > 2 && qstrcmp(argv[1], "launch") == 0) {
        return launch_once(argc, argv, qstrcmp(argv[2], "game") == 0,
                           argc > 3 && qstrcmp(argv[3], "watch") == 0);
    }
    if (argc > 1 && qstrcmp(argv[1], "hold") == 0) return hold_display(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "shots") == 0) {
        return save_shots(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 3 && qstrcmp(argv[1], "compare") == 0) {
        QCoreApplication application(argc, argv);
        return compare_shots(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc > 1 && qstrcmp(argv[1], "board") == 0) return time_board_reads();
    if (argc > 1 && qstrcmp(argv[1], "switches") == 0) {
        return run_switches(argc, argv, argc > 2 ? std::max(1, std::atoi(argv[2])) : 60,
                            argc > 3 ? QString::fromLatin1(argv[3]) : QString());
    }
    const int launches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int switches = argc > 2 ? std::max(50, std::atoi(argv[2])) : 60;
    QCoreApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const GameDatabase database(QStringLiteral("kelvora_data.db"));
    database.init_database();
    fill_board(QStringLiteral("kelvora_data.db"));

    run_platform(self, QStringLiteral("offscreen"), launches, switches);
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        run_platform(self, QStringLiteral("xcb"), launches, switches);
    } else {
        std::printf("\nNo display: the X11 column needs xvfb-run (make budgets does it).\n");
    }
    return 0;
}
