// SPDX-License-Identifier: GPL-3.0-or-later
// The countdown on the real Qt timers behind a real surrender question: the
// message box runs its own event loop, and the ticks go on inside it.

#include "app/orbelle_app.h"
#include "app/services.h"
#include "fakes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class QuizRealTimersTest : public QObject {
    Q_OBJECT

private slots:
    void countdown_runs_behind_the_surrender_question() {
        QTemporaryDir directory;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(directory.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

        QWidget window;
        auto game = start_game(&window, real_services(&window));
        QVERIFY(game);
        window.show();
        game->user_data = PlayerRecord{QStringLiteral("Mei"), 10, QStringLiteral("Darjah 4"), {}};
        game->start_quiz(1, QStringLiteral("beginner"));
        auto* timer = window.findChild<QLabel*>(QStringLiteral("ui_timer"));
        QVERIFY(timer);
        QCOMPARE(timer->text(), QStringLiteral("11s"));

        // Answered from a timer armed before the click: the click returns only
        // once the box is closed.
        QString title, text, shown_behind_box;
        bool box_owned_by_window = false;
        QTimer::singleShot(2500, &window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            box_owned_by_window = box->parentWidget() == &window;
            shown_behind_box = timer->text();
            box->button(QMessageBox::No)->click();
        });
        // Should the box be missed, close whatever is modal so the test ends.
        QTimer::singleShot(6000, &window, [] {
            if (auto* stuck = QApplication::activeModalWidget()) stuck->close();
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("surrender")),
                          Qt::LeftButton);

        QCOMPARE(title, QStringLiteral("Surrender"));
        QCOMPARE(text, QStringLiteral("Save score and quit?"));
        QVERIFY(box_owned_by_window);
        // Ticks at 0, 1 and 2 seconds; 2.5 seconds in, 9s shows. A late
        // machine may still be one tick behind, never ahead.
        QVERIFY2(
            shown_behind_box == QStringLiteral("9s") || shown_behind_box == QStringLiteral("10s"),
            qPrintable(shown_behind_box));

        // "No": the same question goes on counting down.
        QVERIFY(game->can_answer);
        QCOMPARE(game->q_count, 1);
        QTRY_COMPARE_WITH_TIMEOUT(timer->text(), QStringLiteral("8s"), 2000);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("results_screen")) == nullptr);
        QVERIFY(stored_results(directory.filePath(QStringLiteral("kelvora_data.db"))).isEmpty());
    }
};

QTEST_MAIN(QuizRealTimersTest)
#include "test_quiz_real_timers.moc"
