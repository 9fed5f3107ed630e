#include "app/services.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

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
        QMessageBox::information(window, title, text);
    };
    services.error = [window](const QString& title, const QString& text) {
        QMessageBox::critical(window, title, text);
    };
    services.ask = [window](const QString& title, const QString& text) {
        return QMessageBox::question(window, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    services.open_url = [](const QUrl& address) {
        QDesktopServices::openUrl(address);
    };
    return services;
}
