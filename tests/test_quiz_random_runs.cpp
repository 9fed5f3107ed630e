// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded random play: clicks, time-outs, surrender answers and new quizzes at
// random moments, with the quiz's promises checked after every step.

#include "fakes.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <random>

namespace {

// What one quiz of a run did, as seen from outside the game.
struct QuizSeen {
    int limit = 0;
    // For each question, the most a correct pick on it could have scored:
    // the seconds shown at the best correct click made on it.
    std::map<int, int> best_pick;
    bool ended = false;
    bool surrendered = false;  // ended by a "yes" while it was running
    int final_score = -1;      // as the results screen showed it
};

int best_score(const QuizSeen& quiz) {
    int total = 0;
    for (const auto& [question, seconds] : quiz.best_pick) total += seconds;
    return total;
}

}  // namespace

class QuizRandomRunsTest : public QObject {
    Q_OBJECT

private:
    // One run: one game, a few quizzes, about `steps` random actions.
    struct Run {
        explicit Run(unsigned seed) : game(seed), chance(seed) {
            app = game.app.get();
            app->user_data =
                PlayerRecord{QStringLiteral("Rafi"), 8, QStringLiteral("Darjah 2"), {}};
            // Tag every callback the game schedules: one scheduled while a
            // question can still be answered is a countdown tick of that
            // question.
            auto schedule = app->services.after;
            app->services.after = [this, schedule](int ms, std::function<void()> callback) {
                const int id = next_callback++;
                if (app->can_answer)
                    ticks.emplace(id, std::make_pair(quiz_number(*app), app->q_count));
                schedule(ms, [this, id, callback = std::move(callback)] {
                    ticks.erase(id);
                    callback();
                });
            };
        }

        GameOnFakes game;
        OrbelleApp* app = nullptr;
        std::mt19937 chance;
        std::map<int, QuizSeen> quizzes;           // by quiz number
        std::map<int, std::pair<int, int>> ticks;  // pending: id -> (quiz, question)
        int next_callback = 0;
        // The countdown as the pick or time-out left it, for the question on show.
        std::optional<std::pair<int, QString>> judged_at;
        std::pair<int, int> judged_question{-1, -1};

        int draw(int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(chance);
        }
        bool one_in(int n) { return draw(1, n) == 1; }

        QuizSeen& current() { return quizzes[quiz_number(*app)]; }
        bool running() const { return quiz_running(*app); }

        QLabel* label(const char* name) const {
            return game.window.findChild<QLabel*>(QLatin1String(name));
        }

        // Time passes in steps that often land exactly on a tick or a pause.
        void let_time_pass() {
            static const int choices[] = {1, 250, 500, 999, 1000, 1000, 1001, 2000, 5000, 13'000};
            game.world.scheduler.advance(choices[draw(0, 9)]);
        }

        void start_new_quiz() {
            app->show_profile_selection();  // quizzes start from the lobby
            const int level = draw(1, 4);
            static const char* const keys[] = {"beginner", "intermediate", "advance"};
            app->total_questions = one_in(4) ? 50 : draw(1, 4);
            app->start_quiz(level, QLatin1String(keys[draw(0, 2)]));
            current().limit = app->timer_limit;
        }

        void click_an_option() {
            const auto options = game.window.findChildren<QPushButton*>(QStringLiteral("option"));
            if (options.isEmpty()) return;
            QPushButton* option = options.at(draw(0, static_cast<int>(options.size()) - 1));
            if (option->text() == QString::number(app->correct_val) && app->can_answer) {
                const int shown = label("ui_timer")->text().chopped(1).toInt();
                int& best = current().best_pick[app->q_count];
                best = std::max(best, shown);
            }
            QTest::mouseClick(option, Qt::LeftButton);
        }

        void click_surrender() {
            auto* button = game.window.findChild<QPushButton*>(QStringLiteral("surrender"));
            if (!button) return;
            const int asked_in = quiz_number(*app);
            bool yes = false;
            bool still_running = false;
            game.world.boxes.answer = [&] {
                const int waits = draw(0, 3);
                for (int i = 0; i < waits; ++i) let_time_pass();
                yes = one_in(2);
                still_running = quiz_running(*app) && quiz_number(*app) == asked_in;
                return yes;
            };
            QTest::mouseClick(button, Qt::LeftButton);
            if (yes && still_running) quizzes[asked_in].surrendered = true;
        }

        void step() {
            switch (draw(0, 9)) {
                case 0:
                case 1:
                case 2:
                case 3:
                    click_an_option();
                    break;
                case 4:
                case 5:
                case 6:
                    let_time_pass();
                    break;
                case 7:
                    if (one_in(3))
                        click_surrender();
                    else
                        let_time_pass();
                    break;
                default:
                    // A new quiz inside the old one's pause, or after its end.
                    if (!running() || (!app->can_answer && one_in(2)))
                        start_new_quiz();
                    else
                        click_an_option();
                    break;
            }
        }
    };

    // The promises that hold between any two steps.
    static void check(Run& run) {
        OrbelleApp* app = run.app;
        QCoreApplication::sendPostedEvents();  // as the event loop would between steps
        const QList<QWidget*> screens = screens_in(&run.game.window);
        QCOMPARE(screens.size(), 1);
        const bool results = screens.first()->objectName() == QLatin1String("results_screen");

        QVERIFY(app->q_count <= app->total_questions);
        QVERIFY(app->score <= best_score(run.current()));

        // One live countdown at most, and exactly one while a question waits
        // for its pick.
        int live_ticks = 0;
        for (const auto& [id, question] : run.ticks) {
            if (question == std::make_pair(quiz_number(*app), app->q_count)) ++live_ticks;
        }
        QVERIFY(live_ticks <= 1);
        if (quiz_running(*app) && app->can_answer) {
            QCOMPARE(live_ticks, 1);
            QVERIFY(!results);
            QCOMPARE(run.label("ui_timer")->text(), QStringLiteral("%1s").arg(app->time_left));
        }

        // A judged question's countdown stays where the pick or time-out left it.
        const std::pair<int, int> on_show{quiz_number(*app), app->q_count};
        if (quiz_running(*app) && !app->can_answer) {
            const QString shown = run.label("ui_timer")->text();
            if (run.judged_question != on_show) {
                run.judged_question = on_show;
                run.judged_at = std::make_pair(app->time_left, shown);
            }
            QCOMPARE(std::make_pair(app->time_left, shown), *run.judged_at);
        }

        if (!quiz_running(*app)) {
            QVERIFY(results);
            QuizSeen& quiz = run.current();
            if (!quiz.ended) {
                quiz.ended = true;
                quiz.final_score = run.label("final_score")->text().toInt();
                QCOMPARE(quiz.final_score, app->score);
            }
        } else {
            QVERIFY(!results);
        }

        // Exactly one stored row per ended quiz, in the order they ended.
        int ended = 0;
        for (const auto& [id, quiz] : run.quizzes) ended += quiz.ended ? 1 : 0;
        QCOMPARE(stored_results(run.game.database_path()).size(), ended);
    }

private slots:
    void random_runs() {
        // Seeds 1 to 150, or the stretch "first-last" in $ZELVARO_RANDOM_SEEDS
        // (the suite plays them in parts, side by side).
        unsigned first = 1;
        unsigned last = 150;
        if (const QByteArray given = qgetenv("ZELVARO_RANDOM_SEEDS"); !given.isEmpty()) {
            const QList<QByteArray> ends = given.split('-');
            bool first_ok = false;
            bool last_ok = false;
            if (ends.size() == 2) {
                first = ends.at(0).toUInt(&first_ok);
                last = ends.at(1).toUInt(&last_ok);
            }
            QVERIFY2(first_ok && last_ok && first >= 1 && first <= last, given.constData());
        }
        const unsigned runs = last - first + 1;
        int quizzes_ended = 0;
        int surrendered = 0;
        for (unsigned seed = first; seed <= last; ++seed) {
            Run run(seed);
            run.start_new_quiz();
            const int steps = run.draw(20, 160);
            for (int i = 0; i < steps; ++i) {
                run.step();
                check(run);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("seed %1, step %2").arg(seed).arg(i)));
            }
            // Whatever is still scheduled runs out; a quiz left running ends.
            for (int second = 0; second < 50 * 16; ++second) {
                run.game.world.scheduler.advance(1000);
                QCoreApplication::sendPostedEvents();
            }
            check(run);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1, at the end").arg(seed)));

            QList<int> ended_ids;
            for (const auto& [id, quiz] : run.quizzes) {
                if (quiz.ended) ended_ids << id;
            }
            const QList<ScoreRecord> rows = stored_results(run.game.database_path());
            QCOMPARE(rows.size(), ended_ids.size());
            for (int i = 0; i < rows.size(); ++i) {
                const QuizSeen& quiz = run.quizzes[ended_ids.at(i)];
                QCOMPARE(rows.at(i).score, quiz.final_score);
                QVERIFY(rows.at(i).score <= best_score(quiz));
                QCOMPARE(rows.at(i).status, quiz.surrendered ? QStringLiteral("SURRENDER")
                                                             : QStringLiteral("FINISHED"));
            }
            quizzes_ended += ended_ids.size();
            for (const auto& [id, quiz] : run.quizzes) surrendered += quiz.surrendered ? 1 : 0;
        }
        // The runs reach the situations they are meant to shake.
        QVERIFY(quizzes_ended > int(runs));
        QVERIFY(surrendered > int(runs) / 10);
    }
};

QTEST_MAIN(QuizRandomRunsTest)
#include "test_quiz_random_runs.moc"
