// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/services.h"
#include "store/game_database.h"
#include "store/unsaved_results.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QLabel>
#include <QLineEdit>

class QAbstractButton;
class QuizLife;
class QObject;
class QWidget;

// The title of every box that reports a failure or refuses what was typed.
inline const QString error_title = QStringLiteral("Error");
// The title of the information box that tells a child the score is kept on
// disk while the data file cannot take it.
inline const QString kept_title = QStringLiteral("Score kept");

// The logged-in player: the three values of a profile, as the home screen
// read them or the form registered them.
using PlayerRecord = Profile;

// The game: owns the main window and every piece of state, and builds each
// screen afresh from that state and the data file. Everything runs on the
// event-loop thread.
//
// Every click, hover and timer enters through one guard: a failure of the data
// file becomes an "Error" box naming the file, and the window keeps the screen
// it had, so no exception ever reaches the event loop. The constructor is not
// guarded: when the file cannot be prepared it throws StoreError and the game
// does not start.
//
// No result is lost: one the file cannot take is kept in `unsaved`, on disk
// beside the data file, and stored by the next step that opens the file, at
// the next start, or when the game closes. Only where nothing can be written
// does it wait in memory; a box names it if the window closes before then.
class OrbelleApp {
public:
    // Titles and sizes `window`, prepares the data file and shows the home
    // screen. `window` must outlive the controller.
    OrbelleApp(QWidget* window, Services services);
    ~OrbelleApp();
    OrbelleApp(const OrbelleApp&) = delete;
    OrbelleApp& operator=(const OrbelleApp&) = delete;

    // --- Screens (app) ---
    // Takes the current screen out of the window at once and deletes it once
    // control is back in the event loop, so a button may clear the screen it
    // sits on. Message boxes stay; pop-ups inside the old screen go with it.
    void clear_ui();

    // --- Quiz (quiz/) ---
    void start_quiz(int level, const QString& difficulty);
    void load_next_question();
    void trigger_timer();
    // `pick` is an option's value, or none for a time-out.
    void process_answer(std::optional<int> pick);
    void handle_surrender();
    // Ends the running quiz: stores its result once and shows the results
    // screen. Does nothing when no quiz is running.
    void show_final_results();

    // --- Lobby (lobby/) ---
    void show_profile_selection();
    void show_how_to_play();
    void open_web();
    void register_player();
    // `stored_name` is the name as the file holds it, for a profile read
    // from there: the child's results are stored under those very bytes.
    void login_player(const QString& name, const DbValue& age, const QString& grade,
                      const StoredBytes& stored_name = {});
    void show_menu();
    // Shows `text` in a pop-up while the mouse is over `widget`, and also
    // while the keyboard focus is inside `focus_row` (the row `widget` heads).
    // Screen readers read `spoken` (words for the signs of `text`), or `text`.
    void create_tooltip(QWidget* widget, const QString& text, QWidget* focus_row = nullptr,
                        const QString& spoken = {});
    // Takes a pop-up out of sight at once and deletes it once control is back
    // in the event loop; forgets it if it is the remembered `tooltip`.
    void dismiss(QWidget* popup);

    // --- Closing (quiz/, with the recording of results) ---
    // Runs when the window is asked to close, before it goes: one last attempt
    // to store the results still waiting; those that stay unsaved are named in
    // an "Error" box. Asks nothing, so the window always closes.
    void close_game();
    // Runs when the game is told to end without its window (the session
    // ends, the PC shuts down, a signal): one last attempt to store the
    // results still waiting, and no box, so nothing holds the shutdown up.
    // What stays unsaved waits in the journal for the next start.
    void end_quietly();

    // --- State ---
    QWidget* root;
    QString db_name;
    // The constructor gives these their first values, in this order, once the
    // data file is ready.
    std::optional<PlayerRecord> user_data;
    int score;
    int q_count;
    int total_questions;
    int timer_limit;
    bool timer_active;
    int correct_val;
    bool can_answer;
    bool is_surrendered;
    int active_level = 0;  // 0 until the first quiz
    QString active_diff;   // empty until the first quiz
    int time_left = 0;     // seconds; 0 until the first question

    // Widgets of the current screen that later steps change; null once their
    // screen is gone.
    QPointer<QLabel> ui_timer;
    QPointer<QLabel> question_label;
    QPointer<QWidget> result_frame;
    QPointer<QLineEdit> entry_name;
    QPointer<QLineEdit> entry_age;
    QPointer<QWidget> tooltip;

    // The life of the quiz on show or last played (none before the first),
    // for tests that follow quizzes; the game's own steps hold theirs.
    const QuizLife* quiz_life() const { return quiz.get(); }

    Services services;

    // Results the file could not take yet, oldest first.
    UnsavedResults unsaved;
    // Runs on every connection the game opens to its data file. The game sets
    // none; tests narrow the file's room with it.
    std::function<void(sqlite3*)> on_connect;

    // The makers' home page, opened by "Visit Tamborel".
    static const char* const website;

private:
    GameDatabase database();
    // Stores the results still waiting, if the file takes them now. A failure
    // is not reported here: the step's own use of the file says what is wrong
    // if it fails too, and the results wait for the next chance. Results the
    // file refuses for good are named in a box, once. `refused_too` also
    // tries those again (at start-up).
    void store_waiting(bool refused_too = false);
    // Tells a grown-up, in boxes, what the last store could not do: the
    // results refused for good, and a kept-scores file it could not use
    // (once per run and problem).
    void report_refusals(const QList<Refusal>& refusals);
    // What the child and a grown-up read when the file could not take a
    // result (`failure` says why), by where it is kept now.
    QString kept_sentence(const QString& failure) const;

    // Runs one entry point from the event loop inside the guard.
    void guarded(const std::function<void()>& body);
    // `body` runs, guarded, when `button` is clicked.
    void on_click(QAbstractButton* button, std::function<void()> body);
    // Puts a freshly built screen into the window. A keyboard player (one
    // whose focus was on a button or the question of the old screen, or who
    // pressed Enter in an input) gets the focus on `first`, or else on the
    // first button of the new one.
    void mount(QWidget* screen, QWidget* first = nullptr);
    // Schedules `body`, guarded, `ms` after the current quiz's beat, and
    // moves the beat there; it does nothing if the quiz is over by then.
    void on_beat(int ms, std::function<void()> body);
    // Shows the question screen for the question in `correct_val`.
    void build_question_screen(const QList<int>& options, const QString& question);
    void show_feedback(bool correct);

    // The quiz on show or last played; none before the first.
    std::shared_ptr<QuizLife> quiz;
    // The screen being replaced had the keyboard focus on a button or the
    // question, or the step began with Enter in an input.
    bool carry_focus = false;
    // Enter was pressed in an input: the step it begins is a keyboard one.
    bool entered_by_key = false;
    // An operation of the current entry point found the file deleted and
    // prepared it again; the guard tells the person once the step is over.
    bool file_prepared_again = false;
    // Hands the window's close event to close_game.
    QPointer<QObject> close_watch;
    // The data file, by the absolute path it had at start-up: the game keeps
    // to that folder even if its working folder is deleted and made again.
    QString db_path;
};

// Starts the game on `window`. When the data file cannot be prepared, says why
// in an "Error" box through `services` and answers null; the file is left as
// it was.
std::unique_ptr<OrbelleApp> start_game(QWidget* window, Services services);
