// Playing from the keyboard: Tab reaches the buttons, Space presses them, and
// a player who moves by keyboard keeps the focus from screen to screen. A
// mouse player never gets a focus ring.

#include "app/theme.h"
#include "fakes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QWidget* focused(QWidget& window) {
    return window.focusWidget();
}

void press(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget, key);
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameOnFakes> game;

    void show() {
        game->window.show();
        QApplication::setActiveWindow(&game->window);
        QVERIFY(QTest::qWaitForWindowActive(&game->window));
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() { game = std::make_unique<GameOnFakes>(); }
    void cleanup() { game.reset(); }

    void a_whole_round_by_keyboard() {
        show();
        QWidget& window = game->window;
        // The name input waits for typing; Enter in the age input registers.
        auto* name = qobject_cast<QLineEdit*>(focused(window));
        QVERIFY(name != nullptr);
        QCOMPARE(name->objectName(), QString("entry_name"));
        QTest::keyClicks(name, "Mei");
        press(name, Qt::Key_Tab);
        QCOMPARE(focused(window)->objectName(), QString("entry_age"));
        QTest::keyClicks(focused(window), "8");
        press(focused(window), Qt::Key_Return);
        QCOMPARE(game->app->user_data->name, QString("Mei"));

        // Screen readers get a level's operations, which others see on hover.
        QCOMPARE(window.findChild<QWidget*>("level2_title")->accessibleDescription(),
                 QString("Operation: [ x ] | [ ÷ ]"));

        // In the menu, Tab reaches the first difficulty button; Space starts it.
        press(&window, Qt::Key_Tab);
        QCOMPARE(focused(window)->objectName(), QString("level1_beginner"));
        press(focused(window), Qt::Key_Space);
        QVERIFY(game->app->quiz_running);

        // The menu button was pressed from the keyboard, so the focus carries
        // to the first option, and on to the next question's.
        auto* option = qobject_cast<QPushButton*>(focused(window));
        QVERIFY(option != nullptr);
        QCOMPARE(option->objectName(), QString("option"));
        QVERIFY(!option->accessibleDescription().isEmpty());
        press(option, Qt::Key_Space);
        QVERIFY(!game->app->can_answer);
        game->world.scheduler.advance(1000);
        QCOMPARE(game->app->q_count, 2);
        QCOMPARE(focused(window)->objectName(), QString("option"));
    }

    void a_click_leaves_no_focus_behind() {
        show();
        game->app->user_data = PlayerRecord{"Ali", 9, "Darjah 3"};
        game->app->start_quiz(2, "beginner");
        QCOMPARE(focused(game->window), &game->window);
        auto* option = game->window.findChild<QPushButton*>("option");
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(!game->app->can_answer);
        QVERIFY(!option->hasFocus());
        game->world.scheduler.advance(1000);
        QVERIFY(!qobject_cast<QPushButton*>(focused(game->window)));
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
