// SPDX-License-Identifier: GPL-3.0-or-later
// The game's time and memory budgets, each beside its floor: a bare Qt window
// with one label, measured in the same run in the same way.
//
//   bench_budgets [launches = 10] [switches = 60]
//       prints the whole table: start-up (each launch a fresh process) and
//       screen switches, on the offscreen platform and, when a display is
//       there (run it under xvfb-run), on X11.
//   bench_budgets launch game|bare
//       one start-up; at the window's first paint prints
//       "ready <cpu ms> <peak rss KiB>" and quits.
//   bench_budgets shots FOLDER
//       saves every screen at 1920x1080 as PNG pictures into FOLDER.
//   bench_budgets compare BEFORE AFTER
//       compares the pictures of two such folders pixel by pixel.
//   bench_budgets board
//       times the leaderboard read on files of 10^3, 10^5 and 10^6 results.
//   bench_budgets switches [count] [screen]
//       switches screens in this process, on the platform QT_QPA_PLATFORM names,
//       and prints one line per screen.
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

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/theme.h"
#include "store/game_database.h"
#include "support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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

namespace {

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

// Prints the process's CPU time and peak memory at the first paint of the
// watched window, and quits.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const double cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
            std::printf("ready %.2f %ld\n", cpu_ms, usage.ru_maxrss);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
    bool done = false;
};

// The floor is the smallest real program: a window with one label.
int launch_once(int argc, char* argv[], bool game) {
    QApplication application(argc, argv);
    QWidget window;
    FirstPaint watcher;
    std::unique_ptr<OrbelleApp> app;
    if (game) {
        theme::apply(application);
        app = start_game(&window, real_services(&window));
        if (!app) return 1;
    } else {
        window.setWindowTitle(QStringLiteral("bare"));
        window.resize(1920, 1080);
        auto* box = new QVBoxLayout(&window);
        box->addWidget(new QLabel(QStringLiteral("Zelvaro")));
    }
    window.installEventFilter(&watcher);
    window.show();
    return application.exec();
}

struct Launch {
    double wall_ms = -1, cpu_ms = -1, peak_mib = -1;
};

Launch launch_and_wait(const QString& program, const QString& mode,
                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("launch"), mode});
    process.waitForStarted();
    Launch launch;
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(10000)) break;
        const QByteArray line = process.readLine();
        if (!line.startsWith("ready")) continue;
        launch.wall_ms = clock.nsecsElapsed() / 1e6;
        const QList<QByteArray> fields = line.trimmed().split(' ');
        launch.cpu_ms = fields.value(1).toDouble();
        launch.peak_mib = fields.value(2).toDouble() / 1024;
        break;
    }
    process.waitForFinished();
    return launch;
}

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

    void start(QWidget* watched) {
        window = watched;
        paints = 0;
        pass_over = false;
        clock.start();
        cpu_start = process_cpu_ms();
    }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = window != nullptr && event->type() == QEvent::Paint &&
                           receiver->isWidgetType() && receiver != window &&
                           static_cast<QWidget*>(receiver)->window() == window;
        if (!paint && depth == 0 && paints > 0) pass_over = true;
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
        watch.start(&window);
        action();
        while (watch.paints == 0 && limit.elapsed() < 5000) QCoreApplication::processEvents();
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
        database.add_result({QStringLiteral("Player %1").arg(i), 9, 40 * i, 1 + i % 4,
                             QStringLiteral("advance"), QStringLiteral("09:05"),
                             QStringLiteral("05 Mar 2026"), QStringLiteral("FINISHED")});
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

// --- The table ---

void run_platform(const QString& self, const QString& platform, int launches, int switches) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

    std::vector<Launch> bare, game;
    launch_and_wait(self, QStringLiteral("bare"), environment);  // warm the file cache
    launch_and_wait(self, QStringLiteral("game"), environment);
    for (int i = 0; i < launches; ++i) {
        bare.push_back(launch_and_wait(self, QStringLiteral("bare"), environment));
        game.push_back(launch_and_wait(self, QStringLiteral("game"), environment));
    }
    const auto column = [](const std::vector<Launch>& runs, double Launch::*field) {
        std::vector<double> values;
        for (const Launch& run : runs) values.push_back(run.*field);
        return values;
    };
    for (const auto& runs : {bare, game}) {
        for (const Launch& run : runs) {
            if (run.wall_ms < 0) {
                std::fprintf(stderr, "a launch never painted its window\n");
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

    std::printf("\n%s (%d launches each, %d switches per screen)\n",
                platform == QLatin1String("xcb") ? "Xvfb (xcb)" : "offscreen", launches, switches);
    std::printf("| %-44s | %9s | %9s | %7s | %-9s |\n", "figure", "floor", "game", "ratio",
                "budget");
    std::printf("|%s|%s|%s|%s|%s|\n", "----------------------------------------------",
                "-----------", "-----------", "---------", "-----------");
    const auto row = [](const char* name, double floor, double value, const char* budget) {
        std::printf("| %-44s | %9.2f | %9.2f | %6.2fx | %-9s |\n", name, floor, value,
                    value / floor, budget);
    };
    row("start-up CPU to first paint, ms", median(column(bare, &Launch::cpu_ms)),
        median(column(game, &Launch::cpu_ms)), "<= 1.3x");
    row("start-up peak memory, MiB", median(column(bare, &Launch::peak_mib)),
        median(column(game, &Launch::peak_mib)), "<= 1.3x");
    row("start-up wall to first paint, ms", median(column(bare, &Launch::wall_ms)),
        median(column(game, &Launch::wall_ms)), "");
    const std::vector<double>& floor = screens[QStringLiteral("floor")];
    const struct {
        const char* key;
        const char* name;
        const char* budget;
    } shown[] = {
        {"home_empty", "home empty", "<= 8 ms"},
        {"home_15", "home, 15 results", "<= 8 ms"},
        {"level_menu", "level menu", "<= 8 ms"},
        {"question", "question after feedback", "<= 5 ms"},
        {"results", "results (stores the result)", "<= 8 ms"},
    };
    for (const auto& screen : shown) {
        const std::vector<double>& figures = screens[QString::fromLatin1(screen.key)];
        const QByteArray name = QByteArray(screen.name);
        row((name + ": median ms").constData(), floor[0], figures[0], screen.budget);
        row((name + ": p90 ms").constData(), floor[1], figures[1], "");
        row((name + ": CPU median ms").constData(), floor[2], figures[2], "");
        row((name + ": paint events").constData(), floor[3], figures[3], "");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "launch") == 0) {
        return launch_once(argc, argv, qstrcmp(argv[2], "game") == 0);
    }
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
