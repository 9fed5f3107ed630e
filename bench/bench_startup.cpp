// How long the game takes from launch until its window is on the screen,
// next to a bare Qt window, each in a fresh process. The game starts on a data
// file that has seen some use: 15 results and 4 profiles, as on a school PC.
//
//   bench_startup [runs]        compares both, `runs` launches each (default 10)
//   bench_startup game|bare     one launch; prints "ready" once the window is painted

#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/theme.h"
#include "store/game_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Prints "ready" and quits at the first paint of the watched window.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            std::printf("ready\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
    bool done = false;
};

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
    }
    window.installEventFilter(&watcher);
    window.show();
    return application.exec();
}

double launch_and_wait(const QString& program, const QString& mode) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {mode});
    process.waitForStarted();
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(10000) && process.readLine().startsWith("ready")) {
            const double ms = clock.nsecsElapsed() / 1e6;
            process.waitForFinished();
            return ms;
        }
    }
    return -1;
}

struct Summary {
    double median, best, worst;
};

Summary summarise(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && (qstrcmp(argv[1], "game") == 0 || qstrcmp(argv[1], "bare") == 0)) {
        return launch_once(argc, argv, qstrcmp(argv[1], "game") == 0);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QCoreApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const GameDatabase database(QStringLiteral("kelvora_data.db"));
    database.init_database();
    for (int i = 0; i < 15; ++i) {
        database.add_result({QStringLiteral("Player %1").arg(i), 9, 40 * i, 1 + i % 4,
                             QStringLiteral("advance"), QStringLiteral("09:05"),
                             QStringLiteral("05 Mar 2026"), QStringLiteral("FINISHED")});
    }
    for (const char* name : {"Aisyah", "Arjun", "Mei Ling", "Wei Jie"}) {
        database.add_player(QString::fromLatin1(name), 9, QStringLiteral("Darjah 3"));
    }

    std::vector<double> bare, game;
    launch_and_wait(self, QStringLiteral("bare"));  // warm the file cache first
    launch_and_wait(self, QStringLiteral("game"));
    for (int i = 0; i < runs; ++i) {
        bare.push_back(launch_and_wait(self, QStringLiteral("bare")));
        game.push_back(launch_and_wait(self, QStringLiteral("game")));
    }
    if (std::count(bare.begin(), bare.end(), -1.0) + std::count(game.begin(), game.end(), -1.0)) {
        std::fprintf(stderr, "a launch never painted its window\n");
        return 1;
    }
    const Summary b = summarise(bare);
    const Summary g = summarise(game);
    std::printf("launch to first paint, %d runs each (ms): median / best / worst\n", runs);
    std::printf("  bare Qt window  %7.1f / %7.1f / %7.1f\n", b.median, b.best, b.worst);
    std::printf("  game            %7.1f / %7.1f / %7.1f\n", g.median, g.best, g.worst);
    std::printf("  game - bare     %+7.1f ms at the median\n", g.median - b.median);
    return 0;
}
