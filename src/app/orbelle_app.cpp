// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/orbelle_app.h"

#include "app/layout.h"
#include "store/kept_journal.h"
#include "text/outside_text.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Tells the game that its window is about to close, before the window goes.
class CloseWatch : public QObject {
public:
    CloseWatch(QObject* window, std::function<void()> on_closing)
        : QObject(window), closing(std::move(on_closing)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) closing();
        return false;
    }

private:
    std::function<void()> closing;
};

QString scores(qsizetype count) {
    return count == 1 ? QStringLiteral("1 score") : QStringLiteral("%1 scores").arg(count);
}

}  // namespace

const char* const OrbelleApp::website = "https://www.tamborel.com/";

OrbelleApp::OrbelleApp(QWidget* window, Services seams) : root(window), services(std::move(seams)) {
    root->setWindowTitle(QStringLiteral("Primary School Zelvaro Game"));

    // An ordinary window as large as its screen, at the screen's top-left
    // corner: never maximised or full screen, so the desktop's own controls
    // still work.
    const QSize screen = root->screen()->size();
    root->resize(screen);
    root->move(0, 0);

    db_name = QStringLiteral("kelvora_data.db");
    db_path = QFileInfo(db_name).absoluteFilePath();
    unsaved = UnsavedResults(journal_beside(db_path));
    database().init_database();
    // A file the game may read but not write is said at once: the screens
    // work, and a grown-up can act before a child plays for nothing.
    if (const std::optional<QString> read_only = read_only_sentence(db_path)) {
        services.error(error_title, *read_only);
    }
    // Results a run before this one kept on disk go in first.
    store_waiting(true);

    user_data.reset();
    score = 0;
    q_count = 0;
    total_questions = 50;
    timer_limit = 12;
    timer_active = false;
    correct_val = 0;
    can_answer = false;
    is_surrendered = false;

    if (root->layout() == nullptr) {
        auto* box = new QVBoxLayout(root);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    show_profile_selection();

    auto* watch = new CloseWatch(root, [this] { guarded([this] { close_game(); }); });
    root->installEventFilter(watch);
    close_watch = watch;
}

OrbelleApp::~OrbelleApp() {
    delete close_watch.data();
    // The screen's widgets call back into the controller (clicks, hover, the
    // focus moving as the window closes), and the window outlives it: the
    // screen goes first. Boxes are windows of their own and stay.
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) delete child;
    }
}

GameDatabase OrbelleApp::database() {
    return GameDatabase(db_path, {on_connect, [this] {
                                      file_prepared_again = true;
                                  }});
}

void OrbelleApp::store_waiting(bool refused_too) {
    QList<Refusal> refusals;
    try {
        refusals = unsaved.store_waiting(database(), refused_too);
    } catch (const StoreError&) {  // NOLINT(bugprone-empty-catch)
        // What could not be stored waits, in the journal or in memory, for
        // the next attempt; the boxes after a quiz have said where.
    }
    report_refusals(refusals);
}

void OrbelleApp::report_refusals(const QList<Refusal>& refusals) {
    // A kept-scores file the game could not use is named once, in a box of
    // its own: the data file is fine and took what it could.
    if (const std::optional<QString> problem = unsaved.new_journal_problem()) {
        services.error(error_title, *problem);
    }
    if (refusals.isEmpty()) return;
    QStringList lines{
        refusals.size() == 1
            ? QStringLiteral("The game's data file %1 refused a score for good, so it is not "
                             "saved there:")
                  .arg(quoted_path(db_path))
            : QStringLiteral("The game's data file %1 refused %2 scores for good, so they are "
                             "not saved there:")
                  .arg(quoted_path(db_path))
                  .arg(refusals.size())};
    for (const Refusal& refusal : refusals) {
        lines << described(refusal.record) +
                     QStringLiteral(" (The engine said: %1.)").arg(for_a_box(refusal.reason, 200));
    }
    lines << QString()
          << QStringLiteral(
                 "Waiting does not help: something in the file itself (a rule another program "
                 "added to it) turns these scores away. The other scores are saved as usual. "
                 "The game keeps the refused ones in %1 and tries them again at every start.")
                 .arg(quoted_path(unsaved.journal()));
    services.error(error_title, lines.join(QLatin1Char('\n')));
}

QString OrbelleApp::kept_sentence(const QString& failure) const {
    const QList<ScoreRecord> in_memory = unsaved.in_memory();
    const qsizetype waiting = unsaved.waiting();
    const bool one = waiting == 1;
    const QString kept_in =
        one ? QStringLiteral("The game keeps this score in %1.").arg(quoted_path(unsaved.journal()))
            : QStringLiteral("The game keeps these %1 scores in %2.")
                  .arg(QString::number(waiting), quoted_path(unsaved.journal()));
    const QString it_or_them = one ? QStringLiteral("it") : QStringLiteral("them");
    // Waiting does not help a file the game may not write: nothing saves
    // the score here until a grown-up changes that.
    if (read_only_sentence(db_path)) {
        if (in_memory.isEmpty()) {
            return QStringLiteral(
                       "Your score is safe! The game keeps it, but it cannot save it into its "
                       "data file until a grown-up allows writing there.\n\nFor a grown-up: "
                       "%1\n\n%2 Once the data file may be written, the next quiz or the next "
                       "start saves %3.")
                .arg(failure, kept_in, it_or_them);
        }
        QStringList lines{
            in_memory.size() == 1
                ? QStringLiteral("Your score cannot be saved here: the game may not write to "
                                 "its data file. Note it down:")
                : QStringLiteral("Your scores cannot be saved here: the game may not write to "
                                 "its data file. Note them down:")};
        for (const ScoreRecord& record : in_memory) lines << described(record);
        lines << QString() << QStringLiteral("For a grown-up: ") + failure << QString()
              << QStringLiteral("The game could not keep it on disk either: ") +
                     unsaved.journal_failure().value_or(QString());
        return lines.join(QLatin1Char('\n'));
    }
    if (in_memory.isEmpty()) {
        // On disk: it outlives the game, whatever happens to it now.
        return QStringLiteral(
                   "Your score is safe! The game keeps it and saves it as soon as the data file "
                   "is free.\n\nFor a grown-up: %1\n\n%2 The next time the game uses the file "
                   "(the main menu, a new player, the next quiz or the next start) it saves %3.")
            .arg(failure, kept_in, it_or_them);
    }
    // Not even the journal could be written: the score lives in memory only,
    // and the child is not told it is safe.
    return QStringLiteral(
               "Your score is not saved yet. The game keeps it while it is open and saves it as "
               "soon as the data file is free: keep the game open until then.\n\nFor a "
               "grown-up: %1\n\nThe game could not keep it on disk either: %2\n\n%3 The next "
               "time the game uses the file (the main menu, a new player or the next quiz) it "
               "saves %4.")
        .arg(failure, unsaved.journal_failure().value_or(QString()),
             in_memory.size() == 1
                 ? QStringLiteral("The game keeps this score only while it is open.")
                 : QStringLiteral("The game keeps these %1 scores only while it is open.")
                       .arg(in_memory.size()),
             in_memory.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

void OrbelleApp::close_game() {
    QList<Refusal> refusals;
    try {
        refusals = unsaved.store_waiting(database());
    } catch (const StoreError& failure) {
        // What waits in the journal is safe on disk for the next start; only
        // what lives in memory goes with the window.
        const QList<ScoreRecord> lost = unsaved.in_memory();
        if (!lost.isEmpty()) {
            QStringList lines{
                lost.size() == 1
                    ? QStringLiteral("Oh no! Your last score could not be saved, and the game is "
                                     "closing.")
                    : QStringLiteral("Oh no! Your last scores could not be saved, and the game "
                                     "is closing."),
                QString(),
                QStringLiteral("For a grown-up: ") + QString::fromStdString(failure.what()),
                QString(),
                lost.size() == 1
                    ? QStringLiteral("This score is lost when the window closes; note it down if "
                                     "it matters:")
                    : QStringLiteral("These %1 scores are lost when the window closes; note them "
                                     "down if they matter:")
                          .arg(lost.size()),
            };
            for (const ScoreRecord& record : lost) lines << described(record);
            services.error(error_title, lines.join(QLatin1Char('\n')));
        }
    }
    report_refusals(refusals);
}

void OrbelleApp::end_quietly() {
    try {
        unsaved.store_waiting(database());
    } catch (const StoreError&) {  // NOLINT(bugprone-empty-catch)
        // It waits in the journal for the next start.
    }
}

void OrbelleApp::clear_ui() {
    // Park the focus on the window itself, so hiding the old screen does not
    // hand it to some widget of its own choosing.
    QWidget* focus = root->focusWidget();
    const bool focus_in_screen = focus != nullptr && focus != root && !focus->isWindow();
    if (focus_in_screen) {
        carry_focus = qobject_cast<QAbstractButton*>(focus) != nullptr ||
                      focus->objectName() == QLatin1String("question") || entered_by_key;
        root->setFocus();
    }
    const auto children = root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow()) continue;  // an open message box stays
        for (QWidget* inner : child->findChildren<QWidget*>()) {
            if (inner->isWindow()) inner->hide();  // a tooltip pop-up
        }
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    ui_timer = nullptr;
    question_label = nullptr;
    result_frame = nullptr;
    entry_name = nullptr;
    entry_age = nullptr;
}

void OrbelleApp::mount(QWidget* screen, QWidget* first) {
    QWidget* view = layout::screen_view(screen);
    root->layout()->addWidget(view);
    view->show();
    if (!std::exchange(carry_focus, false)) return;
    if (first != nullptr) {
        first->setFocus(Qt::TabFocusReason);
        return;
    }
    for (auto* button : screen->findChildren<QAbstractButton*>()) {
        if (button->focusPolicy() & Qt::TabFocus) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void OrbelleApp::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const StoreError& failure) {
        QString text = QString::fromStdString(failure.what());
        const qsizetype waiting = unsaved.waiting();
        const qsizetype in_memory = unsaved.in_memory().size();
        // Waiting does not make a read-only file writable.
        const QString when = read_only_sentence(db_path)
                                 ? QStringLiteral("once the game may write to the file")
                                 : QStringLiteral("as soon as the file is free");
        if (waiting > in_memory) {
            text +=
                QStringLiteral("\n\n%1 waiting to be saved %2 kept safe in %3 and saved %4.")
                    .arg(scores(waiting - in_memory),
                         waiting - in_memory == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                         quoted_path(unsaved.journal()), when);
        }
        if (in_memory > 0) {
            text += QStringLiteral(
                        "\n\n%1 waiting to be saved %2 kept only while the game is open and saved "
                        "%3.")
                        .arg(scores(in_memory),
                             in_memory == 1 ? QStringLiteral("is") : QStringLiteral("are"), when);
        }
        services.error(error_title, text);
    } catch (const std::exception& failure) {
        services.error(
            error_title,
            QStringLiteral("Something went wrong: %1").arg(QString::fromStdString(failure.what())));
    } catch (...) {
        services.error(error_title, QStringLiteral("Something went wrong."));
    }
    if (std::exchange(file_prepared_again, false)) {
        services.inform(QStringLiteral("New data file"), prepared_again_sentence(db_path));
    }
}

void OrbelleApp::on_click(QAbstractButton* button, std::function<void()> body) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, body = std::move(body)] { guarded(body); });
}

std::unique_ptr<OrbelleApp> start_game(QWidget* window, Services services) {
    auto report = services.error;
    try {
        return std::make_unique<OrbelleApp>(window, std::move(services));
    } catch (const StoreError& failure) {
        report(error_title, QString::fromStdString(failure.what()));
        return nullptr;
    }
}
