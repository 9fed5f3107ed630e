// SPDX-License-Identifier: GPL-3.0-or-later
// Playing from the keyboard: Tab reaches the buttons, Space and Enter press
// them, the number keys answer and Escape surrenders, and a player who moves
// by keyboard keeps the focus from screen to screen. A mouse player never gets
// a focus ring.

#include "app/services.h"
#include "app/theme.h"
#include "fakes.h"
#include "quiz/difficulty.h"
#include "quiz/level.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QWidget* focused(QWidget& window) {
    return window.focusWidget();
}

void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
}

// A key going down as the platform reports it, shortcuts first; `repeat` as
// for the presses a key held down sends after its first.
void key_down(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat) {
    QTest::simulateEvent(widget, true, key, modifiers, QString(), repeat);
}

// The option buttons as a player reads them: top left, top right, bottom
// left, bottom right.
QList<QPushButton*> options_in_reading_order(QWidget& window) {
    QList<QPushButton*> options = window.findChildren<QPushButton*>(u"option"_s);
    for (QPushButton* option : options) option->window()->layout()->activate();
    std::sort(options.begin(), options.end(), [](QPushButton* a, QPushButton* b) {
        const QPoint pa = a->mapTo(a->window(), QPoint(0, 0));
        const QPoint pb = b->mapTo(b->window(), QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return options;
}

// The key presses the application delivers to its widgets, seen as a screen
// reader's bridge sees them: from a filter on the whole application. A
// shortcut takes its key before that, and the reader never hears the press.
class PressesSeen : public QObject {
public:
    PressesSeen() { qApp->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            keys << static_cast<QKeyEvent*>(event)->key();
        }
        return false;
    }
};

QString feedback_text(QWidget& window) {
    auto* feedback = window.findChild<QLabel*>(u"feedback"_s);
    return feedback ? feedback->text() : QString();
}

// What a key must leave alone, taken before and after it.
struct Snapshot {
    QString screen;
    int score;
    int q_count;
    bool can_answer;
    QString feedback;
    qsizetype boxes;
    qsizetype stored;
    bool operator==(const Snapshot&) const = default;
};

QString screen_name(QWidget& window) {
    for (QWidget* screen : screens_in(&window)) {
        for (const QString& name :
             {u"home_screen"_s, u"level_menu"_s, u"question_screen"_s, u"results_screen"_s}) {
            if (screen->objectName() == name || screen->findChild<QWidget*>(name)) {
                return name;
            }
        }
    }
    return QString();
}

// Pixels of `focused` and `unfocused` (two grabs of one button) that lie
// further than `edge` from every side; corners, where the round border bends
// inwards, are left out.
int inner_differences(const QImage& focused, const QImage& unfocused, int edge) {
    const int corner = theme::radius + 1;
    int differences = 0;
    for (int y = edge; y < focused.height() - edge; ++y) {
        for (int x = edge; x < focused.width() - edge; ++x) {
            const bool near_x = x < corner || x >= focused.width() - corner;
            const bool near_y = y < corner || y >= focused.height() - corner;
            if (near_x && near_y) continue;
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) ++differences;
        }
    }
    return differences;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameOnFakes> game;

    void show() {
        game->window.show();
        game->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&game->window));
    }

    void start_quiz_as_ali(int level = 1) {
        game->app->user_data = PlayerRecord{u"Ali"_s, 9, u"Darjah 3"_s, {}};
        game->app->start_quiz(level, u"beginner"_s);
    }

    Snapshot snapshot() {
        return {screen_name(game->window),
                game->app->score,
                game->app->q_count,
                game->app->can_answer,
                feedback_text(game->window),
                game->world.boxes.shown.size(),
                stored_results(game->database_path()).size()};
    }

    // Goes to a screen as a player would, with nothing focused but the window.
    void go_to(const QString& screen) {
        if (screen == u"pause"_s) {
            start_quiz_as_ali();
            options_in_reading_order(game->window).first()->click();
            QVERIFY(!game->app->can_answer);
        } else if (screen == u"results"_s) {
            start_quiz_as_ali();
            game->world.boxes.answer = [] {
                return true;
            };
            game->window.findChild<QPushButton*>(u"surrender"_s)->click();
        } else if (screen == u"menu"_s) {
            game->app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        } else if (screen == u"question"_s) {
            start_quiz_as_ali();
        }
        flush_deletions();
        game->window.setFocus();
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
        QCOMPARE(name->objectName(), u"entry_name"_s);
        QTest::keyClicks(name, u"Mei"_s);
        press(name, Qt::Key_Tab);
        QCOMPARE(focused(window)->objectName(), u"entry_age"_s);
        QTest::keyClicks(focused(window), u"8"_s);
        press(focused(window), Qt::Key_Return);
        QCOMPARE(game->app->user_data->name, u"Mei"_s);

        // Screen readers get a level's operations in words, which others see
        // on hover as signs.
        for (const Level& level : levels) {
            QStringList named{u"level%1_title"_s.arg(level.number)};
            for (const Difficulty& difficulty : difficulties) {
                named << u"level%1_%2"_s.arg(level.number).arg(QLatin1String(difficulty.key));
            }
            for (const QString& object : named) {
                QCOMPARE(window.findChild<QWidget*>(object)->accessibleDescription(),
                         QString::fromUtf8(level.spoken));
            }
        }

        // Registered by Enter, the player finds the focus on the first
        // difficulty button; Space starts it.
        QCOMPARE(focused(window)->objectName(), u"level1_beginner"_s);
        press(focused(window), Qt::Key_Space);
        QVERIFY(quiz_running(*game->app));

        // The menu button was pressed from the keyboard, so the focus goes to
        // the question (Enter there answers nothing), and on to the next
        // question's; Tab reaches the options.
        QCOMPARE(focused(window)->objectName(), u"question"_s);
        press(focused(window), Qt::Key_Return);
        QVERIFY(game->app->can_answer);
        press(focused(window), Qt::Key_Tab);
        auto* option = qobject_cast<QPushButton*>(focused(window));
        QVERIFY(option != nullptr);
        QCOMPARE(option->objectName(), u"option"_s);
        press(option, Qt::Key_Space);
        QVERIFY(!game->app->can_answer);
        game->world.scheduler.advance(1000);
        QCOMPARE(game->app->q_count, 2);
        QCOMPARE(focused(window)->objectName(), u"question"_s);
    }

    void a_click_leaves_no_focus_behind() {
        show();
        game->app->user_data = PlayerRecord{u"Ali"_s, 9, u"Darjah 3"_s, {}};
        game->app->start_quiz(2, u"beginner"_s);
        QCOMPARE(focused(game->window), &game->window);
        auto* option = game->window.findChild<QPushButton*>(u"option"_s);
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(!game->app->can_answer);
        QVERIFY(!option->hasFocus());
        game->world.scheduler.advance(1000);
        QVERIFY(!qobject_cast<QPushButton*>(focused(game->window)));
    }

    // Registration by Enter in the name input, the level by Enter, fifty
    // answers by number keys (main row and keypad taking turns), and back
    // home by Enter.
    void a_whole_quiz_by_number_keys() {
        show();
        QWidget& window = game->window;
        QTest::keyClicks(focused(window), u"Mei"_s);
        press(focused(window), Qt::Key_Tab);
        QTest::keyClicks(focused(window), u"8"_s);
        press(focused(window), Qt::Key_Backtab);
        press(focused(window), Qt::Key_Return);
        QCOMPARE(game->app->user_data->name, u"Mei"_s);

        QCOMPARE(focused(window)->objectName(), u"level1_beginner"_s);
        press(focused(window), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(quiz_running(*game->app));

        for (int question = 1; question <= 50; ++question) {
            QCOMPARE(game->app->q_count, question);
            const QList<QPushButton*> options = options_in_reading_order(window);
            QCOMPARE(options.size(), 4);
            int place = 0;
            while (options.at(place)->text().toInt() != game->app->correct_val) ++place;
            const int before = game->app->score;
            const Qt::KeyboardModifiers pad =
                question % 2 == 0 ? Qt::KeypadModifier : Qt::NoModifier;
            press(focused(window), Qt::Key(Qt::Key_1 + place), pad);
            QCOMPARE(feedback_text(window), u"✅ CORRECT!"_s);
            QCOMPARE(game->app->score, before + 11);
            game->world.scheduler.advance(1000);
        }

        QCOMPARE(screen_name(window), u"results_screen"_s);
        const QList<ScoreRecord> stored = stored_results(game->database_path());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().score, 550);
        QCOMPARE(stored.first().status, u"FINISHED"_s);

        QCOMPARE(focused(window)->objectName(), u"main_menu"_s);
        press(focused(window), Qt::Key_Return);
        QCOMPARE(screen_name(window), u"home_screen"_s);
    }

    // Each key picks the option at its place in reading order, wrong or right.
    void number_keys_pick_by_place_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("keypad");
        for (int place = 0; place < 4; ++place) {
            QTest::addRow("key %d", place + 1) << place << false;
            QTest::addRow("keypad %d", place + 1) << place << true;
        }
    }
    void number_keys_pick_by_place() {
        QFETCH(int, place);
        QFETCH(bool, keypad);
        show();
        go_to(u"question"_s);
        const int picked = options_in_reading_order(game->window).at(place)->text().toInt();
        PressesSeen seen;
        press(&game->window, Qt::Key(Qt::Key_1 + place),
              keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!game->app->can_answer);
        // An ordinary key press, which a screen reader hears and stops on.
        QVERIFY(seen.keys.contains(Qt::Key_1 + place));
        const bool correct = picked == game->app->correct_val;
        QCOMPARE(feedback_text(game->window), correct ? u"✅ CORRECT!"_s : u"❌ WRONG!"_s);
        QCOMPARE(game->app->score, correct ? 11 : 0);
    }

    // The real box: Escape asks, then Enter answers yes and Escape no.
    void escape_asks_to_surrender_data() {
        QTest::addColumn<int>("answer_key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("surrendered");
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << false << true;
        QTest::newRow("keypad Enter confirms") << int(Qt::Key_Enter) << true << true;
        QTest::newRow("Escape declines") << int(Qt::Key_Escape) << false << false;
    }
    void escape_asks_to_surrender() {
        QFETCH(int, answer_key);
        QFETCH(bool, keypad);
        QFETCH(bool, surrendered);
        game->app->services.ask = real_services(&game->window).ask;
        show();
        go_to(u"question"_s);

        QString title;
        QTimer::singleShot(0, &game->window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            press(box, Qt::Key(answer_key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        });
        // Should the box be missed, close whatever is modal so the test ends.
        QTimer::singleShot(3000, &game->window, [] {
            if (auto* stuck = QApplication::activeModalWidget()) stuck->close();
        });
        press(&game->window, Qt::Key_Escape);

        QCOMPARE(title, u"Surrender"_s);
        const QList<ScoreRecord> stored = stored_results(game->database_path());
        if (surrendered) {
            QCOMPARE(screen_name(game->window), u"results_screen"_s);
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().status, u"SURRENDER"_s);
        } else {
            QCOMPARE(screen_name(game->window), u"question_screen"_s);
            QVERIFY(game->app->can_answer);
            QVERIFY(stored.isEmpty());
        }
    }

    // Keys with no use where they are pressed change nothing at all; in the
    // feedback pause the next question still comes on time.
    void keys_that_do_nothing_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        for (const char* screen : {"pause", "results", "home", "menu"}) {
            QTest::addRow("%s: 1", screen) << screen << int(Qt::Key_1) << false;
            QTest::addRow("%s: 4", screen) << screen << int(Qt::Key_4) << false;
            QTest::addRow("%s: keypad 2", screen) << screen << int(Qt::Key_2) << true;
        }
        QTest::addRow("results: Escape") << "results" << int(Qt::Key_Escape) << false;
        QTest::addRow("home: Escape") << "home" << int(Qt::Key_Escape) << false;
        QTest::addRow("menu: Escape") << "menu" << int(Qt::Key_Escape) << false;
        QTest::addRow("home: Enter, nothing focused") << "home" << int(Qt::Key_Return) << false;
    }
    void keys_that_do_nothing() {
        QFETCH(QString, screen);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        show();
        go_to(screen);
        const Snapshot before = snapshot();
        press(&game->window, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(snapshot(), before);
        if (screen == u"pause"_s) {
            game->world.scheduler.advance(1000);
            QCOMPARE(game->app->q_count, before.q_count + 1);
            QVERIFY(game->app->can_answer);
        }
    }

    // Enter and the keypad's Enter press whichever button has the focus.
    void enter_presses_the_focused_button_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("home, rules") << "home"
                                     << "how_to_play" << false << "box: How to Play";
        QTest::newRow("home, website") << "home"
                                       << "visit_website" << true << "browser";
        QTest::newRow("menu, level") << "menu"
                                     << "level2_advance" << false << "question_screen";
        QTest::newRow("menu, back") << "menu"
                                    << "back" << true << "home_screen";
        QTest::newRow("question, option") << "question"
                                          << "option" << false << "judged";
        QTest::newRow("question, surrender") << "question"
                                             << "surrender" << true << "box: Surrender";
        QTest::newRow("results, main menu") << "results"
                                            << "main_menu" << false << "home_screen";
    }
    void enter_presses_the_focused_button() {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(bool, keypad);
        QFETCH(QString, outcome);
        game->world.boxes.answer = [] {
            return false;
        };
        show();
        go_to(screen);
        auto* target = game->window.findChild<QPushButton*>(button);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        press(target, keypad ? Qt::Key_Enter : Qt::Key_Return,
              keypad ? Qt::KeypadModifier : Qt::NoModifier);

        if (outcome.startsWith(u"box: "_s)) {
            QCOMPARE(game->world.boxes.shown.size(), 1);
            QCOMPARE(game->world.boxes.shown.first().title, outcome.mid(5));
        } else if (outcome == u"browser"_s) {
            QCOMPARE(game->world.opened.size(), 1);
        } else if (outcome == u"judged"_s) {
            QVERIFY(!game->app->can_answer);
            QVERIFY(!feedback_text(game->window).isEmpty());
        } else {
            QCOMPARE(screen_name(game->window), outcome);
        }
    }

    // A key held down acts once: the repeated presses it sends until it is
    // let go do nothing, even once the next question is on show, and the next
    // press acts again. Digits answer; Escape, and Enter on Surrender, ask.
    void a_held_key_acts_once_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("focus");
        for (int digit = 1; digit <= 4; ++digit) {
            QTest::addRow("%d", digit) << int(Qt::Key_0 + digit) << false << QString();
            QTest::addRow("keypad %d", digit) << int(Qt::Key_0 + digit) << true << QString();
        }
        QTest::newRow("Enter on an option") << int(Qt::Key_Return) << false << "option";
        QTest::newRow("keypad Enter on an option") << int(Qt::Key_Enter) << true << "option";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << QString();
        QTest::newRow("Enter on Surrender") << int(Qt::Key_Return) << false << "surrender";
    }
    void a_held_key_acts_once() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(QString, focus);
        game->world.boxes.answer = [] {
            return false;
        };
        show();
        go_to(u"question"_s);
        const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        const auto target = [&]() -> QWidget* {
            if (focus.isEmpty()) return &game->window;
            auto* button = game->window.findChild<QPushButton*>(focus);
            button->setFocus(Qt::TabFocusReason);
            return button;
        };
        const auto hold = [&] {
            QWidget* pressed = target();
            key_down(pressed, Qt::Key(key), modifiers, false);
            for (int repeat = 0; repeat < 3; ++repeat) {
                key_down(pressed, Qt::Key(key), modifiers, true);
            }
        };
        const bool asks = key == Qt::Key_Escape || focus == u"surrender"_s;
        if (asks) {
            hold();
            QCOMPARE(game->world.boxes.shown.size(), 1);
            QCOMPARE(game->world.boxes.shown.first().title, u"Surrender"_s);
            hold();
            QCOMPARE(game->world.boxes.shown.size(), 2);
            return;
        }
        hold();
        QVERIFY(!game->app->can_answer);
        game->world.scheduler.advance(1000);
        QCOMPARE(game->app->q_count, 2);
        QWidget* next = target();
        for (int repeat = 0; repeat < 3; ++repeat) {
            key_down(next, Qt::Key(key), modifiers, true);
        }
        QVERIFY(game->app->can_answer);
        QVERIFY(feedback_text(game->window).isEmpty());
        key_down(next, Qt::Key(key), modifiers, false);
        QVERIFY(!game->app->can_answer);
    }

    // Enter in either input does what "🚀 START" does, refusals included.
    void enter_in_either_input_starts_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("error");
        QTest::newRow("name") << "entry_name"
                              << "8" << QString();
        QTest::newRow("age") << "entry_age"
                             << "8" << QString();
        QTest::newRow("name, age missing") << "entry_name"
                                           << ""
                                           << "Please fill all fields";
        QTest::newRow("name, age not a number") << "entry_name"
                                                << "x"
                                                << "Age must be a number";
    }
    void enter_in_either_input_starts() {
        QFETCH(QString, input);
        QFETCH(QString, age);
        QFETCH(QString, error);
        show();
        game->app->entry_name->setText(u"Mei"_s);
        game->app->entry_age->setText(age);
        auto* field = game->window.findChild<QLineEdit*>(input);
        field->setFocus();
        press(field, Qt::Key_Return);
        if (error.isEmpty()) {
            QCOMPARE(screen_name(game->window), u"level_menu"_s);
            QCOMPARE(game->app->user_data->name, u"Mei"_s);
        } else {
            QCOMPARE(game->world.boxes.of_kind(u"error"_s).size(), 1);
            QCOMPARE(game->world.boxes.shown.first().text, error);
            QCOMPARE(screen_name(game->window), u"home_screen"_s);
        }
    }

    // A level's tooltip shows while the focus is on one of its buttons, in
    // the place the mouse brings it up, and goes when the focus leaves the row.
    void tooltip_follows_the_focus() {
        show();
        go_to(u"menu"_s);
        QWidget& window = game->window;
        auto tip_of = [&](int level) -> QWidget* {
            QWidget* popup = game->app->tooltip;
            auto* title = window.findChild<QWidget*>(u"level%1_title"_s.arg(level));
            if (!popup || !popup->isVisible() || popup->parentWidget() != title) return nullptr;
            if (popup->pos() != title->mapToGlobal(QPoint(25, 25))) return nullptr;
            return popup;
        };
        auto visible_tips = [&] {
            int count = 0;
            for (QWidget* popup : window.findChildren<QWidget*>(u"tooltip"_s)) {
                if (popup->isVisible()) ++count;
            }
            return count;
        };

        // Tab walks the rows in the menu's order: a row's tooltip comes up
        // with its first button, stays while the focus moves within the row,
        // and is the only one shown.
        QWidget* from = &window;
        for (const Level& level : levels) {
            QWidget* row_tip = nullptr;
            for (const Difficulty& difficulty : difficulties) {
                press(from, Qt::Key_Tab);
                from = focused(window);
                QCOMPARE(from->objectName(),
                         u"level%1_%2"_s.arg(level.number).arg(QLatin1String(difficulty.key)));
                QWidget* tip = tip_of(level.number);
                QVERIFY(tip);
                QCOMPARE(tip->findChild<QLabel*>()->text(), QString::fromUtf8(level.tooltip));
                if (row_tip != nullptr) QCOMPARE(tip, row_tip);
                row_tip = tip;
                QCOMPARE(visible_tips(), 1);
            }
        }
        press(from, Qt::Key_Tab);
        QCOMPARE(focused(window)->objectName(), u"back"_s);
        QVERIFY(!game->app->tooltip);
        QCOMPARE(visible_tips(), 0);

        // Back into the last row from below brings it up again.
        press(focused(window), Qt::Key_Backtab);
        QVERIFY(tip_of(levels.back().number));
        QCOMPARE(visible_tips(), 1);
    }

    // The desktop may hand the focus to a tooltip's window (an on-screen
    // keyboard or an assistive tool can). The pop-up goes away without harm
    // to anything, whatever then reaches it, and the menu goes on working.
    void a_focused_tooltip_window_harms_nothing() {
        show();
        go_to(u"menu"_s);
        QWidget& window = game->window;
        press(&window, Qt::Key_Tab);
        QPointer<QWidget> popup = game->app->tooltip;
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->focusPolicy(), Qt::NoFocus);
        QVERIFY(popup->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

        // As the windowing system reports it, on the real event loop (Qt 6.7
        // gave the call its new name).
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        QWindowSystemInterface::handleFocusWindowChanged(popup->windowHandle(),
                                                         Qt::ActiveWindowFocusReason);
#else
        QWindowSystemInterface::handleWindowActivated(popup->windowHandle(),
                                                      Qt::ActiveWindowFocusReason);
#endif
        QTest::qWait(50);
        if (popup) {
            QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(popup, Qt::Key_1);
            popup->close();
        }
        QTest::qWait(50);
        flush_deletions();
        QVERIFY(!popup || !popup->isVisible());
        QCOMPARE(screen_name(window), u"level_menu"_s);

        // The menu still answers the keyboard: back into a row, then a quiz.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.setFocus();
        press(&window, Qt::Key_Tab);
        QVERIFY(game->app->tooltip && game->app->tooltip->isVisible());
        QCOMPARE(focused(window)->objectName(), u"level1_beginner"_s);
        press(focused(window), Qt::Key_Return);
        QCOMPARE(screen_name(window), u"question_screen"_s);
        QVERIFY(game->world.boxes.shown.isEmpty());
    }

    // Every Tab stop of every screen is a button or an input, and each shows
    // a ring in the theme's colours that leaves the text as it was. The
    // window with a ring, and each ring close up, go to $ZELVARO_SCREENSHOTS.
    void every_tab_stop_shows_a_ring_data() {
        QTest::addColumn<QString>("screen");
        for (const char* screen : {"home", "menu", "question", "results"}) {
            QTest::newRow(screen) << screen;
        }
    }
    void every_tab_stop_shows_a_ring() {
        QFETCH(QString, screen);
        // Two profiles, so the profile list holds buttons.
        for (const QString& name : {u"Mei"_s, u"Ali"_s}) {
            game->app->show_profile_selection();
            game->app->entry_name->setText(name);
            game->app->entry_age->setText(u"8"_s);
            game->app->register_player();
        }
        show();
        if (screen == u"home"_s) game->app->show_profile_selection();
        go_to(screen);
        QWidget& window = game->window;
        window.resize(1920, 1080);  // the game sizes it to the (smaller) offscreen screen
        window.layout()->activate();

        QList<QWidget*> stops;
        press(&window, Qt::Key_Tab);
        while (focused(window) != nullptr && !stops.contains(focused(window))) {
            stops << focused(window);
            press(focused(window), Qt::Key_Tab);
        }
        QVERIFY(!stops.isEmpty());

        for (QWidget* stop : std::as_const(stops)) {
            QVERIFY2(qobject_cast<QAbstractButton*>(stop) || qobject_cast<QLineEdit*>(stop),
                     stop->metaObject()->className());
        }

        for (QWidget* stop : std::as_const(stops)) {
            const QString name = stop->objectName();
            const bool button = qobject_cast<QAbstractButton*>(stop) != nullptr;

            stop->setFocus(Qt::TabFocusReason);
            const QImage ringed = stop->grab().toImage();
            if (stop == stops.first()) {
                QVERIFY(window.grab().save(screenshot_path(u"focus_"_s + screen)));
            }
            window.setFocus();
            const QImage plain = stop->grab().toImage();
            QVERIFY(QImage(ringed.scaled(ringed.size() * 3))
                        .save(screenshot_path(
                            u"focus_%1_%2_%3"_s.arg(screen).arg(stops.indexOf(stop)).arg(name))));

            // The ring: on the left edge, halfway down, in the ring colour.
            const QColor ring = button ? QColor(theme::text) : QColor(theme::button);
            QCOMPARE(QColor(ringed.pixel(1, ringed.height() / 2)), ring);
            QVERIFY(ringed.pixel(1, ringed.height() / 2) != plain.pixel(1, plain.height() / 2));
            // Inside a button's ring nothing changes: the text keeps its
            // pixels. (An input shows its text cursor there.)
            if (button) QCOMPARE(inner_differences(ringed, plain, 3), 0);
        }
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
