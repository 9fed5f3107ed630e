#include "app/orbelle_app.h"

#include "app/layout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

const QString error_title = QStringLiteral("Error");

}  // namespace

const char* const OrbelleApp::website = "https://www.tamborel.com/";

OrbelleApp::OrbelleApp(QWidget* window, Services seams) : root(window), services(std::move(seams)) {
    root->setWindowTitle(QStringLiteral("Primary School Zelvaro Game"));

    // "WxH+0+0": an ordinary window as large as the screen, at its top-left
    // corner; not maximised.
    const QSize screen = root->screen()->size();
    root->resize(screen);
    root->move(0, 0);

    db_name = QStringLiteral("kelvora_data.db");
    database().init_database();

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
}

void OrbelleApp::clear_ui() {
    // Park the focus on the window itself, so hiding the old screen does not
    // hand it to some widget of its own choosing.
    QWidget* focus = root->focusWidget();
    const bool focus_in_screen = focus != nullptr && focus != root && !focus->isWindow();
    if (focus_in_screen) {
        carry_focus = qobject_cast<QAbstractButton*>(focus) != nullptr;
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
    result_frame = nullptr;
    entry_name = nullptr;
    entry_age = nullptr;
}

void OrbelleApp::mount(QWidget* screen) {
    QWidget* view = layout::screen_view(screen);
    root->layout()->addWidget(view);
    view->show();
    if (!std::exchange(carry_focus, false)) return;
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
        services.error(error_title, QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        services.error(
            error_title,
            QStringLiteral("Something went wrong: %1").arg(QString::fromStdString(failure.what())));
    } catch (...) {
        services.error(error_title, QStringLiteral("Something went wrong."));
    }
}

void OrbelleApp::on_click(QAbstractButton* button, std::function<void()> body) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, body = std::move(body)] { guarded(body); });
}

void OrbelleApp::after_in_quiz(int ms, std::function<void()> body) {
    services.after(ms, [this, quiz = quiz_id, body = std::move(body)] {
        if (quiz != quiz_id || !quiz_running) return;
        guarded(body);
    });
}

void OrbelleApp::on_beat(int ms, std::function<void()> body) {
    beat_ms += ms;
    after_in_quiz(static_cast<int>(std::max<qint64>(0, beat_ms - services.steady_ms())),
                  std::move(body));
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
