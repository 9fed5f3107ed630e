// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a class's data file costs the progress program, beside two
// floors measured in the same run the same way: a bare themed window, and the
// raw engine read of the same rows.
//
//   bench_progress [runs = 5]
//       makes the files (an empty data file; 10^5 results: 200 children of
//       500 results, and one child with all 10^5; 9 x 10^4 results of 35
//       children in one file, and the same count as 30 PCs' files of 3 000),
//       runs every case `runs` times, each in a fresh process, the cases in
//       turns, and prints the median CPU time (and its ratio to the program
//       on the empty file), wall time and peak memory; then whether the 30
//       PCs' files and the 10^5 results (both of its cases) were on screen
//       within 3x the empty file's CPU time ("met" or "OVER").
//   bench_progress make FOLDER
//       only makes the files, in FOLDER.
//   bench_progress one bare|raw|progress|report|gaps [--png PNG] FILE...
//       one case; prints "<cpu ms> <wall ms> <peak rss KiB> <gap ms>" (gap -1
//       where not measured) and ends (for
//       the progress case, after saving the window as PNG when named; the
//       report case stops when the first child's PDF report is written; the
//       gaps case shows the window first, then opens the files in it and
//       stops when the last is settled).
//
// A case is timed from the start of main() to the end of the first painting
// of its window (the bare and progress cases) or the last row read (raw), so
// start-up of the toolkit is in every figure alike. CPU time is that of every
// thread of the process (the file is read on a worker thread), user and system.
// The gaps cases note the longest the window's event loop went without a
// turn while files were read into the window already shown ("gap ms",
// median of the runs): how long a click or a key may wait then. Their CPU
// and wall figures are not comparable with the others'.

#include "app/theme.h"
#include "progress/progress_window.h"
#include "store/game_database.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

QElapsedTimer wall;

double cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 +
               static_cast<double>(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `gap_ms`: the longest the event loop went without a turn while files were
// read, or -1 where the case does not measure it.
void report(double gap_ms = -1) {
    std::printf("%.1f %lld %ld %.1f\n", cpu_ms(), static_cast<long long>(wall.elapsed()),
                peak_kib(), gap_ms);
}

// How long the window's event loop goes without a turn while files are read:
// a timer due every few milliseconds notes the longest wait between two of
// its turns, until the last file is settled. A click or a key waits at most
// that long to be handled.
class LoopWatch : public QObject {
public:
    explicit LoopWatch(const ProgressWindow& watched) : window(watched) {
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(tick_ms);
        QObject::connect(&ticks, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        since.start();
        ticks.start();
    }
    // The longest wait beyond the timer's own interval, in ms.
    double longest_gap() const { return std::max(0.0, longest - tick_ms); }

private:
    void tick() {
        const double waited = static_cast<double>(since.nsecsElapsed()) / 1e6;
        since.start();
        longest = std::max(longest, waited);
        if (!window.loading()) ticks.stop();
    }
    static constexpr int tick_ms = 5;
    const ProgressWindow& window;
    QTimer ticks;
    QElapsedTimer since;
    double longest = 0;
};

// `count` results of `children` children (named "Child 000" on), made at
// `seed` so that two PCs' files never hold the same result. Every ninth is a
// quiz given up.
void make_file(const QString& path, int count, int children, int seed = 0) {
    GameDatabase(path).init_database();
    if (count == 0) return;
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    sqlite3_open(file.constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO scoreboard (name, age, score, level, difficulty, time_stamp, "
                       "date_stamp, status) VALUES (?,9,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    const char* keys[] = {"beginner", "intermediate", "advance"};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < count; ++i) {
        const int child = i % children;
        const int turn = i / children + seed;
        const QByteArray name =
            QStringLiteral("Child %1").arg(child, 3, 10, QLatin1Char('0')).toUtf8();
        const QByteArray date = QStringLiteral("%1 %2 %3")
                                    .arg(1 + turn % 28, 2, 10, QLatin1Char('0'))
                                    .arg(QLatin1String(months[(turn / 28) % 12]))
                                    .arg(2020 + turn / 336)
                                    .toUtf8();
        const QByteArray time = QStringLiteral("%1:%2")
                                    .arg(8 + (i + seed) % 10, 2, 10, QLatin1Char('0'))
                                    .arg((i + seed) % 60, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, ((i + seed) * 37) % 700);
        sqlite3_bind_int(insert, 3, 1 + (turn % 4));
        sqlite3_bind_text(insert, 4, keys[turn % 3], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, time.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, i % 9 == 0 ? "SURRENDER" : "FINISHED", -1, SQLITE_STATIC);
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The files every case reads, in `folder`; answers the 30 PCs' files.
QStringList make_files(const QString& folder) {
    make_file(folder + QStringLiteral("/empty.db"), 0, 1);
    make_file(folder + QStringLiteral("/class.db"), 100000, 200);
    make_file(folder + QStringLiteral("/one_child.db"), 100000, 1);
    make_file(folder + QStringLiteral("/ninety_thousand.db"), 90000, 35);
    make_file(folder + QStringLiteral("/ten_thousand.db"), 10000, 1);
    QStringList pcs;
    for (int pc = 0; pc < 30; ++pc) {
        const QString pc_folder =
            QStringLiteral("%1/pcs/pc%2").arg(folder).arg(pc, 2, 10, QLatin1Char('0'));
        QDir().mkpath(pc_folder);
        pcs << pc_folder + QStringLiteral("/kelvora_data.db");
        make_file(pcs.last(), 3000, 35, pc * 3001);
    }
    return pcs;
}

// The engine alone: every column of every row read as text or number.
void raw_read(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, name, age, score, level, difficulty, time_stamp, date_stamp, "
                       "status FROM scoreboard ORDER BY rowid",
                       -1, &select, nullptr);
    long long bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < 9; ++column) bytes += sqlite3_column_bytes(select, column);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (bytes == 0) std::fprintf(stderr, "nothing read\n");
}

// Waits for a widget's next paint: it runs inside the window's expose or
// update request, which paints every dirty widget of the window and flushes
// them before it returns, so when the loop that delivered it comes back, that
// whole frame is on screen.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* watched) { watched->installEventFilter(this); }
    void forget() { painted = false; }
    void wait() {
        while (!painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted = false;
};

int one(int argc, char* argv[], const QString& which, const QStringList& paths,
        const QString& picture) {
    QApplication application(argc, argv);
    theme::apply(application);
    if (which == QLatin1String("raw")) {
        for (const QString& path : paths) raw_read(path);
        report();
        return 0;
    }
    if (which == QLatin1String("bare")) {
        QMainWindow window;
        auto* label = new QLabel(QStringLiteral("Zelvaro Progress"));
        window.setCentralWidget(label);
        window.resize(1280, 800);
        PaintWatch watch(label);
        window.show();
        watch.wait();
        report();
        return 0;
    }
    if (which == QLatin1String("report")) {
        // The program opens the file and saves the first child's report.
        ProgressWindow window;
        window.open_files(paths);
        while (window.loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QTemporaryDir out;
        const QString failure = window.save_child_report(out.filePath(QStringLiteral("r.pdf")));
        report();
        if (!failure.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    if (which == QLatin1String("gaps")) {
        // A teacher opens the files in the window already shown (File, Open
        // folder): how long does the window keep them waiting meanwhile?
        ProgressWindow window;
        window.resize(1280, 800);
        PaintWatch watch(window.findChild<QChartView*>(QStringLiteral("chart"))->viewport());
        window.show();
        watch.wait();
        LoopWatch loop(window);
        loop.start();
        window.open_files(paths);
        while (window.loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        report(loop.longest_gap());
        return 0;
    }
    ProgressWindow window;
    window.resize(1280, 800);
    // The window chooses the first child by name ("Child 000") by itself
    // once the file is read; the clock stops when the chart has been painted
    // after that, with the rest of its frame.
    PaintWatch watch(window.findChild<QChartView*>(QStringLiteral("chart"))->viewport());
    QObject::connect(&window, &ProgressWindow::file_settled, [&watch] { watch.forget(); });
    window.open_files(paths);
    window.show();
    while (window.loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.wait();
    report();
    if (!picture.isEmpty()) window.grab().save(picture);
    return 0;
}

// How many times the empty file's CPU time a class folder or 10^5 results
// may take.
constexpr double budget_ratio = 3.0;

struct Samples {
    std::vector<double> cpu, wall_ms, rss, gap_ms;
};

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One fresh process of a case; false when it did not report.
bool run_once(const QString& self, const QString& which, const QStringList& paths,
              Samples& samples) {
    QProcess process;
    process.start(self, QStringList{QStringLiteral("one"), which} + paths);
    process.waitForFinished(120000);
    const QStringList fields =
        QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 4) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(which),
                     process.readAllStandardError().constData());
        return false;
    }
    samples.cpu.push_back(fields.at(0).toDouble());
    samples.wall_ms.push_back(fields.at(1).toDouble());
    samples.rss.push_back(fields.at(2).toDouble());
    samples.gap_ms.push_back(fields.at(3).toDouble());
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    wall.start();
    if (argc >= 4 && qstrcmp(argv[1], "one") == 0) {
        QString picture;
        QStringList paths;
        for (int i = 3; i < argc; ++i) {
            if (qstrcmp(argv[i], "--png") == 0 && i + 1 < argc) {
                picture = QString::fromUtf8(argv[++i]);
            } else {
                paths << QString::fromUtf8(argv[i]);
            }
        }
        return one(argc, argv, QString::fromUtf8(argv[2]), paths, picture);
    }
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "make") == 0) {
        make_files(QString::fromUtf8(argv[2]));
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, QString::fromUtf8(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    const QStringList pcs = make_files(dir.path());
    auto file = [&dir](const char* name) {
        return QStringList{dir.filePath(QLatin1String(name))};
    };

    const QString self = QCoreApplication::applicationFilePath();
    struct Case {
        const char* caption;
        const char* which;
        QStringList paths;
    };
    const Case cases[] = {
        {"progress: empty data file (floor)", "progress", file("empty.db")},
        {"bare themed window", "bare", file("empty.db")},
        {"raw engine read of 10^5 rows", "raw", file("class.db")},
        {"progress: 10^5 results, 200 children", "progress", file("class.db")},
        {"progress: 10^5 results, one child", "progress", file("one_child.db")},
        {"progress: 9 x 10^4 results in one file", "progress", file("ninety_thousand.db")},
        {"progress: 30 files of 3 000 results", "progress", pcs},
        {"report: a child's PDF, 10^4 results", "report", file("ten_thousand.db")},
        {"shown window opens 10^5 of one child", "gaps", file("one_child.db")},
        {"shown window opens 30 files of 3 000", "gaps", pcs},
    };
    // The cases take turns, so that a machine busier at one moment than at
    // another weighs on each of them alike.
    std::vector<Samples> samples(std::size(cases));
    for (int round = 0; round < runs; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (!run_once(self, QLatin1String(cases[i].which), cases[i].paths, samples[i])) {
                return 1;
            }
        }
    }
    std::printf(
        "median of %d fresh processes each, in turns; start of main() to the first\n"
        "painting of the window with its data (CPU of every thread, user and system)\n",
        runs);
    std::printf("%-42s %10s %12s %10s %12s %10s\n", "case", "cpu ms", "x empty", "wall ms",
                "peak KiB", "gap ms");
    const double floor = median(samples.front().cpu);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const double cpu = median(samples[i].cpu);
        const double gap = median(samples[i].gap_ms);
        std::printf("%-42s %10.1f %12.2f %10.0f %12.0f", cases[i].caption, cpu, cpu / floor,
                    median(samples[i].wall_ms), median(samples[i].rss));
        if (gap >= 0) {
            std::printf(" %10.1f\n", gap);
        } else {
            std::printf(" %10s\n", "-");
        }
    }
    // The budgets: what a teacher opens stays within a few times what the
    // window costs with nothing in it, measured in this same run.
    auto budget = [floor, &samples](const char* what, std::initializer_list<std::size_t> of) {
        double worst = 0;
        for (const std::size_t i : of) worst = std::max(worst, median(samples[i].cpu) / floor);
        std::printf("budget: %s within %.0fx the empty file: %.2fx, %s\n", what, budget_ratio,
                    worst, worst <= budget_ratio ? "met" : "OVER");
    };
    budget("30 PCs x 3 000 results on screen", {6});
    budget("10^5 results on screen", {3, 4});
    return 0;
}
