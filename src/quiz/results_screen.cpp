// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a quiz: its one stored result and the results screen.

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "app/speech.h"
#include "quiz/level.h"
#include "quiz/quiz_life.h"
#include "quiz/time_stamps.h"
#include "text/capitalised.h"

#include <QLabel>
#include <QPushButton>

using layout::Column;
using layout::Frame;
using layout::Place;
using theme::Family;

namespace {

// Paints `screen`, just mounted in the window, at once instead of when the
// event loop gets round to it. It is laid out already: showing its view
// (mount) activated the layouts from the window down to it and, as each of
// its widgets was shown, that widget's own.
void show_now(QWidget* screen) {
    // The screen's view in the window, scroll bars and all.
    QWidget* view = screen;
    while (view->parentWidget() != nullptr && !view->parentWidget()->isWindow()) {
        view = view->parentWidget();
    }
    view->repaint();
}

}  // namespace

void OrbelleApp::show_final_results() {
    // Reached from the 50th feedback pause and from a confirmed surrender;
    // whichever comes first ends the quiz, and only that one stores it.
    if (!quiz || !quiz->end()) return;
    timer_active = false;
    can_answer = false;
    clear_ui();

    // One reading of the clock, so the time and the date always belong to the
    // same moment (two readings could straddle midnight).
    const QDateTime ended = services.now();
    const QString status =
        is_surrendered ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED");
    ScoreRecord record;
    if (user_data) {
        record.name = user_data->name;
        record.age = user_data->age;
        record.stored_name = user_data->stored_name;
    }
    record.score = score;
    record.level = active_level;
    record.difficulty = active_diff;
    record.time_stamp = time_stamp_text(ended);
    record.date_stamp = date_stamp_text(ended);
    record.status = status;

    auto* screen = new Frame(theme::frame);
    screen->setObjectName(QStringLiteral("results_screen"));
    Column column(screen);
    auto* trophy =
        column.add(layout::label(QStringLiteral("🏆"), theme::font(Family::helvetica, 70)),
                   Place::centred, 0, {30, 5});
    trophy->setAccessibleName(QStringLiteral("Trophy"));
    const QString title = QStringLiteral("CHALLENGE COMPLETE!");
    column.add(layout::label(title, theme::font(Family::impact, 40), QStringLiteral("#FFD700")));

    auto* card = column.add(new Frame(QStringLiteral("#1e1e1e"), 12), Place::across, 80, 20);
    Column lines(card);
    const QString grey = QStringLiteral("#888888");
    const QString score_caption = QStringLiteral("FINAL SCORE");
    lines.add(layout::label(score_caption, theme::font(Family::helvetica, 14), grey),
              Place::centred, 0, {15, 2});
    auto* final_score = lines.add(layout::label(QString::number(score),
                                                theme::font(Family::helvetica, 50, theme::bold),
                                                QStringLiteral("#F1C40F")));
    final_score->setObjectName(QStringLiteral("final_score"));
    const QStringList summary_parts{level_label(active_level), capitalised(active_diff), status};
    auto* summary = lines.add(layout::fitted_label(summary_parts.join(QStringLiteral(" • ")),
                                                   theme::font(Family::helvetica, 12), grey),
                              Place::centred, 0, {2, 15});
    summary->setObjectName(QStringLiteral("summary"));

    auto* main_menu = column.add(layout::button(QStringLiteral("🏠 MAIN MENU"),
                                                theme::font(Family::helvetica, 14, theme::bold),
                                                {.width = 220, .height = 45, .fixed_width = true}),
                                 Place::centred, 0, 15);
    main_menu->setObjectName(QStringLiteral("main_menu"));
    main_menu->setAccessibleName(QStringLiteral("Main menu"));
    on_click(main_menu, [this] { show_profile_selection(); });

    // Said on arrival, from the screen's own texts: "Challenge complete!
    // Final score 9. Level 1, Beginner, finished."
    announce(root, screen,
             QStringLiteral("%1 %2 %3. %4, %5, %6.")
                 .arg(capitalised(title), capitalised(score_caption), QString::number(score),
                      summary_parts.at(0), summary_parts.at(1), status.toLower()));

    mount(screen);

    // The child sees the score at once; storing it waits on the disk, which
    // can take tens of milliseconds. So the screen is laid out and painted
    // first, and the result stored right after, before any click can arrive.
    // Only this screen: nothing else the application has waiting runs here.
    show_now(screen);

    // A result the file cannot take now is kept (after any still waiting) and
    // stored by the next step that opens the file. The box comes over the
    // results screen, so the child still sees the score.
    QList<Refusal> refusals;
    std::optional<QString> store_failure;
    try {
        refusals = unsaved.store(database(), record);
    } catch (const StoreError& failure) {
        store_failure = kept_sentence(QString::fromStdString(failure.what()));
    }
    // A kept-scores file the game could not use is named in the sentence
    // itself, where the child reads that the score is not saved yet.
    if (store_failure && !unsaved.in_memory().isEmpty()) unsaved.new_journal_problem();
    report_refusals(refusals);
    if (!store_failure) return;
    // Kept on disk is good news, and looks like it; a score that waits in
    // memory only is a failure, and said in an "Error" box.
    if (unsaved.in_memory().isEmpty()) {
        services.inform(kept_title, *store_failure);
    } else {
        services.error(error_title, *store_failure);
    }
}
