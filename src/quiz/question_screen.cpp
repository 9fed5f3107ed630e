// SPDX-License-Identifier: GPL-3.0-or-later
// A quiz: fifty questions, each with its own countdown, judged by the first
// pick or the time-out, then a one-second feedback pause.

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/speech.h"
#include "quiz/problem.h"
#include "quiz/quiz_life.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using layout::Column;
using layout::Frame;
using layout::Place;
using layout::Row;
using theme::Family;

namespace {

constexpr int tick_ms = 1000;
constexpr int feedback_pause_ms = 1000;
const QString caption_grey = QStringLiteral("#888888");

// A caption above a value, as the dashboard shows them.
Frame* dashboard_block(const QString& caption, QLabel* value) {
    auto* block = new Frame;
    Column column(block);
    column.add(layout::label(caption, theme::font(Family::helvetica, 11), caption_grey));
    column.add(value);
    return block;
}

// What a screen reader finds in the countdown when asked; it is never
// announced by itself.
QString seconds_left(int seconds) {
    return seconds == 1 ? QStringLiteral("1 second left")
                        : QStringLiteral("%1 seconds left").arg(seconds);
}

// The game's keys on the question screen: 1 to 4 pick the options in reading
// order (the keypad's digits as the main row's), T says the seconds left and
// Escape surrenders. They act on the key press as an ordinary key, not as a
// shortcut: a shortcut takes the press before the widgets see it, and with
// it the press the screen reader hears and stops speaking on.
class QuizKeys : public QObject {
public:
    QuizKeys(QWidget* screen, QWidget* window, QList<QAbstractButton*> picks,
             QAbstractButton* surrender, std::function<void()> say_time)
        : QObject(screen),
          options(std::move(picks)),
          give_up(surrender),
          tell_time(std::move(say_time)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const int place = key->key() - Qt::Key_1;
        QAbstractButton* button = nullptr;
        if (place >= 0 && place < options.size()) button = options.at(place);
        if (key->key() == Qt::Key_Escape) button = give_up;
        if (button != nullptr) {
            // Held down, it presses once.
            if (!key->isAutoRepeat()) button->click();
            return true;
        }
        if (key->key() == Qt::Key_T) {
            if (!key->isAutoRepeat()) tell_time();
            return true;
        }
        return false;
    }

private:
    QList<QAbstractButton*> options;
    QAbstractButton* give_up;
    std::function<void()> tell_time;
};

}  // namespace

void OrbelleApp::start_quiz(int level, const QString& difficulty) {
    const Level& played = level_at(level);
    active_level = level;
    active_diff = difficulty;
    score = 0;
    q_count = 0;
    timer_limit = played.seconds;
    const int number = quiz ? quiz->number() + 1 : 1;
    if (quiz) quiz->end();
    quiz = std::make_shared<QuizLife>(number, services.steady_ms());
    load_next_question();
}

void OrbelleApp::load_next_question() {
    if (q_count >= total_questions) {
        show_final_results();
        return;
    }
    ++q_count;
    can_answer = true;
    timer_active = true;
    time_left = timer_limit;
    clear_ui();

    const Problem problem = generate_problem(active_level, active_diff, services.random);
    correct_val = problem.answer;
    build_question_screen(answer_options(correct_val, services.random), problem.text);

    // The first tick runs now, so the player first sees one second less than
    // the limit.
    trigger_timer();
}

void OrbelleApp::trigger_timer() {
    if (time_left > 0 && timer_active) {
        --time_left;
        if (ui_timer) {
            ui_timer->setText(QStringLiteral("%1s").arg(time_left));
            set_quiet_reading(ui_timer, seconds_left(time_left));
        }
        if (question_label) set_quiet_details(question_label, seconds_left(time_left));
        on_beat(tick_ms, [this] { trigger_timer(); });
    } else if (time_left <= 0 && timer_active) {
        process_answer(std::nullopt);
    }
}

void OrbelleApp::process_answer(std::optional<int> pick) {
    if (!can_answer) return;
    can_answer = false;
    timer_active = false;

    const bool correct = pick.has_value() && *pick == correct_val;
    if (correct) score += time_left;
    show_feedback(correct);

    // A time-out is judged on its tick's beat; a pick at the moment of the click.
    if (pick.has_value()) quiz->beat_at(services.steady_ms());
    on_beat(feedback_pause_ms, [this] { load_next_question(); });
}

void OrbelleApp::handle_surrender() {
    if (!quiz) return;
    // The countdown goes on behind the box, and the quiz may have ended by
    // the time the answer comes: then the "yes" does nothing.
    const auto give_up = quiz->later([this] {
        is_surrendered = true;
        show_final_results();
    });
    if (services.ask(QStringLiteral("Surrender"), QStringLiteral("Save score and quit?"))) {
        give_up();
    }
}

void OrbelleApp::build_question_screen(const QList<int>& options, const QString& question) {
    auto* screen = new Frame(theme::frame);
    screen->setObjectName(QStringLiteral("question_screen"));
    Column column(screen);

    auto* dashboard = column.add(new Frame(QStringLiteral("#1e1e1e")), Place::across, 15, 8);
    dashboard->setFixedHeight(55);
    Row blocks(dashboard);
    auto* counter =
        layout::label(QStringLiteral("%1/%2").arg(q_count).arg(total_questions),
                      theme::font(Family::helvetica, 18, theme::bold), QStringLiteral("#00D4FF"));
    counter->setObjectName(QStringLiteral("question_counter"));
    blocks.left(dashboard_block(QStringLiteral("QUESTION"), counter), 15);

    auto* score_value =
        layout::label(QString::number(score), theme::font(Family::helvetica, 18, theme::bold),
                      QStringLiteral("#2ECC71"));
    score_value->setObjectName(QStringLiteral("score_value"));
    blocks.right(dashboard_block(QStringLiteral("SCORE"), score_value), 15);

    ui_timer = layout::label(QStringLiteral("%1s").arg(time_left), theme::font(Family::impact, 24),
                             QStringLiteral("#FF4444"));
    ui_timer->setObjectName(QStringLiteral("ui_timer"));
    make_quiet(ui_timer, seconds_left(time_left));
    blocks.middle(dashboard_block(QStringLiteral("TIME LEFT"), ui_timer));

    const QString asked = question + QStringLiteral(" = ?");
    question_label =
        column.add(layout::label(asked, theme::font(Family::helvetica, 70, theme::bold)),
                   Place::centred, 0, 20);
    question_label->setObjectName(QStringLiteral("question"));
    const QString spoken = QStringLiteral("Question %1 of %2: %3 equals what?")
                               .arg(q_count)
                               .arg(total_questions)
                               .arg(spoken_problem(question));
    // The first question also says how to answer. A keyboard player's focus
    // goes to the question, which a screen reader then reads; anyone else
    // hears it announced. Either way it is said once, and nothing else on
    // the screen repeats it.
    QStringList keys;
    for (int i = 1; i <= options.size(); ++i) keys << QString::number(i);
    const QString how = QStringLiteral(" Press %1 or %2.")
                            .arg(keys.mid(0, keys.size() - 1).join(QStringLiteral(", ")),
                                 keys.value(keys.size() - 1));
    const QString announced = q_count == 1 ? spoken + how : spoken;
    QWidget* focus_first = nullptr;
    if (carry_focus) {
        // Read with the seconds left, there and when asked where the player is.
        make_focus_reading(question_label, announced);
        set_quiet_details(question_label, seconds_left(time_left));
        question_label->setFocusPolicy(Qt::TabFocus);
        focus_first = question_label;
    } else {
        question_label->setAccessibleName(spoken);
        announce(root, screen, announced);
    }

    auto* grid_frame = column.add(new Frame, Place::centred, 0, 10);
    auto* grid = new QGridLayout(grid_frame);
    // Each option has 12 px of spacing left and right and 8 px above and below.
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    QList<QAbstractButton*> picks;
    for (int i = 0; i < options.size(); ++i) {
        const int value = options.at(i);
        auto* option =
            layout::button(QString::number(value), theme::font(Family::helvetica, 28, theme::bold),
                           {.colour = QStringLiteral("#2c3e50"),
                            .hover = QStringLiteral("#34495e"),
                            .width = 160,
                            .height = 80,
                            .fixed_width = true});
        option->setObjectName(QStringLiteral("option"));
        // Its key, then its value: found by ear as it is by eye.
        option->setAccessibleName(QStringLiteral("%1: %2").arg(i + 1).arg(value));
        grid->addWidget(option, i / 2, i % 2);
        on_click(option, [this, value] { process_answer(value); });
        // In reading order: 1 and 2 on the top row, 3 and 4 below.
        picks << option;
    }

    result_frame = column.add(new Frame, Place::across, 0, 5);
    result_frame->setObjectName(QStringLiteral("result_frame"));
    result_frame->setMinimumHeight(50);
    // "Correct" and "Wrong" are read by themselves, short.
    make_status_line(result_frame);
    auto* feedback_box = new QVBoxLayout(result_frame);
    feedback_box->setContentsMargins(0, 0, 0, 0);

    auto* surrender = column.add(
        layout::button(
            QStringLiteral("🏳️ SURRENDER"), theme::font(Family::helvetica, 13, theme::bold),
            {.colour = QStringLiteral("#C0392B"), .width = 180, .height = 40, .fixed_width = true}),
        Place::centred, 0, 10);
    surrender->setObjectName(QStringLiteral("surrender"));
    surrender->setAccessibleName(QStringLiteral("Surrender"));
    on_click(surrender, [this] { handle_surrender(); });
    new QuizKeys(screen, root, picks, surrender, [this, screen] {
        if (timer_active) announce(root, screen, seconds_left(time_left));
    });

    mount(layout::spaced(screen, 30, 15), focus_first);
}

void OrbelleApp::show_feedback(bool correct) {
    if (!result_frame) return;
    qDeleteAll(result_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* feedback =
        layout::label(correct ? QStringLiteral("✅ CORRECT!") : QStringLiteral("❌ WRONG!"),
                      theme::font(Family::helvetica, 30, theme::bold),
                      correct ? QStringLiteral("#2ECC71") : QStringLiteral("#FF4444"));
    feedback->setObjectName(QStringLiteral("feedback"));
    make_notice(feedback, correct ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
    result_frame->layout()->addWidget(feedback);
    result_frame->layout()->setAlignment(feedback, Qt::AlignCenter);
    // Shown now rather than when the layout gets round to it, so the
    // announcement comes with the judging.
    feedback->show();
}

void OrbelleApp::on_beat(int ms, std::function<void()> body) {
    const qint64 wait = quiz->next_beat(ms, services.steady_ms());
    services.after(static_cast<int>(wait),
                   quiz->later([this, body = std::move(body)] { guarded(body); }));
}
