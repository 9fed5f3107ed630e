// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

// A modal box whose texts are shown as plain text: a message may quote a file
// path or an engine message, and neither is markup.
QMessageBox::StandardButton show_box(
    QWidget* window, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    QMessageBox box(icon, title, text, buttons, window);
    box.setTextFormat(Qt::PlainText);
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

Services real_services(QWidget* window) {
    Services services;
    // Coarse timers may fire up to 5 % early; over a 15-second question that
    // adds up to a visibly wrong countdown.
    services.after = [window](int ms, std::function<void()> callback) {
        QTimer::singleShot(ms, Qt::PreciseTimer, window, std::move(callback));
    };
    services.now = [] {
        return QDateTime::currentDateTime();
    };
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    services.steady_ms = [started] {
        return started->elapsed();
    };
    services.random.seed(std::random_device{}());
    services.inform = [window](const QString& title, const QString& text) {
        show_box(window, QMessageBox::Information, title, text, QMessageBox::Ok);
    };
    services.error = [window](const QString& title, const QString& text) {
        show_box(window, QMessageBox::Critical, title, text, QMessageBox::Ok);
    };
    services.ask = [window](const QString& title, const QString& text) {
        // Enter answers yes and Escape no, whatever order the desktop puts
        // the buttons in.
        return show_box(window, QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    services.open_url = [](const QUrl& address) {
        QDesktopServices::openUrl(address);
    };
    return services;
}
