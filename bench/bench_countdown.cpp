// SPDX-License-Identifier: GPL-3.0-or-later
// How long a question really lasts with the real timers.
//
// Runs a quiz on the real services and lets every question time out. For each
// question it measures from the moment the question is built (the start of the
// handler that builds it) to the moment its time-out has been judged (the end
// of the handler that shows the feedback), and compares that with the ideal
// timer_limit * 1000 ms.
//
//   bench_countdown [questions = 20] [level = 1]
//
// Level 1 or 2 gives 12-second questions, level 3 or 4 15-second ones; each
// question is followed by the one-second feedback pause, so the default run
// takes about 4.5 minutes.

#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    theme::apply(application);

    const int questions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int level = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 4) : 1;

    QTemporaryDir directory;
    QDir::setCurrent(directory.path());
    QWidget window;
    window.resize(1920, 1080);
    auto game = start_game(&window, real_services(&window));
    if (!game) return 1;
    window.show();
    OrbelleApp& app = *game;

    QElapsedTimer clock;
    clock.start();
    std::vector<double> lasted_ms;
    std::vector<double> timed_out_at_ms;  // since the quiz started
    qint64 built_at = 0;
    qint64 quiz_started = 0;

    // Watches every callback the game schedules: the one that raises q_count
    // built a question, the one that clears can_answer without a pick judged
    // its time-out (nothing here ever picks).
    auto real_after = app.services.after;
    app.services.after = [&, real_after](int ms, std::function<void()> callback) {
        real_after(ms, [&, callback = std::move(callback)] {
            const qint64 started = clock.nsecsElapsed();
            const int question = app.q_count;
            const bool could_answer = app.can_answer;
            callback();
            if (app.q_count != question) built_at = started;
            if (could_answer && !app.can_answer && app.q_count == question) {
                lasted_ms.push_back((clock.nsecsElapsed() - built_at) / 1e6);
                timed_out_at_ms.push_back((clock.nsecsElapsed() - quiz_started) / 1e6);
                std::printf("question %2d: %9.3f ms\n", app.q_count, lasted_ms.back());
                std::fflush(stdout);
                if (static_cast<int>(lasted_ms.size()) == questions) application.quit();
            }
        });
    };

    app.user_data = PlayerRecord{QStringLiteral("Bench"), 9, QStringLiteral("Darjah 3"), {}};
    app.total_questions = questions;
    QTimer::singleShot(0, &window, [&] {
        built_at = quiz_started = clock.nsecsElapsed();
        app.start_quiz(level, QStringLiteral("advance"));
    });
    application.exec();

    const double ideal = app.timer_limit * 1000.0;
    std::vector<double> errors;
    for (double lasted : lasted_ms) errors.push_back(lasted - ideal);
    const double mean = std::accumulate(errors.begin(), errors.end(), 0.0) / errors.size();
    const double worst = *std::max_element(
        errors.begin(), errors.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    std::printf("%zu questions of %d s (level %d)\n", errors.size(), app.timer_limit, level);
    std::printf("error vs %.0f ms: mean %+.3f ms, worst %+.3f ms\n", ideal, mean, worst);

    // Each question lasts the limit and is followed by a one-second pause, so
    // the k-th time-out is due at k * limit + (k - 1) pauses after the start.
    // Lateness that added up across the quiz would show here.
    double worst_drift = 0;
    for (std::size_t k = 0; k < timed_out_at_ms.size(); ++k) {
        const double due = (k + 1) * ideal + k * 1000.0;
        const double drift = timed_out_at_ms[k] - due;
        if (std::abs(drift) > std::abs(worst_drift)) worst_drift = drift;
    }
    std::printf("time-out %zu came %+.3f ms off its place in the quiz's schedule; worst %+.3f ms\n",
                timed_out_at_ms.size(),
                timed_out_at_ms.back() -
                    (timed_out_at_ms.size() * ideal + (timed_out_at_ms.size() - 1) * 1000.0),
                worst_drift);
    return 0;
}
