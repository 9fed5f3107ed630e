// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace {

const char* const notice_property = "notice";
const char* const quiet_property = "quiet_reading";
const char* const status_property = "status_line";
const char* const focus_reading_property = "focus_reading";
const char* const details_property = "quiet_details";
const char* const announcer_name = "announcer";

// A quiet label's name is read from a dynamic property, which changes
// without an accessibility event.
class QuietLabel : public QAccessibleWidget {
public:
    explicit QuietLabel(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return object()->property(quiet_property).toString();
        return QAccessibleWidget::text(kind);
    }
};

// A focus reading: the plain role of a widget with nothing to say of its own
// kind (Orca, for one, names no role for it), its accessible name, and its
// details as the description, read from a dynamic property.
class FocusReading : public QAccessibleWidget {
public:
    explicit FocusReading(QWidget* label) : QAccessibleWidget(label, QAccessible::Client) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) {
            return object()->property(details_property).toString();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* speech_interface(const QString& class_name, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(status_property).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    }
    if (class_name != QLatin1String("QLabel")) return nullptr;
    if (object->property(notice_property).toBool()) {
        // Its name is the accessible name make_notice sets.
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    if (object->property(focus_reading_property).toBool()) return new FocusReading(widget);
    if (object->property(quiet_property).isValid()) return new QuietLabel(widget);
    return nullptr;
}

void take_over(QWidget* widget) {
    // Factories installed later are asked first, so this one comes before
    // Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(speech_interface);
        return true;
    }();
    Q_UNUSED(installed);
    // Setting the label's text may already have made it an interface of a
    // plain label; drop that, so the next query builds ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

// Shows `notice` once `window` is active again. Found again by its name (a
// class without Qt's meta-object is not found by its type).
class ShowOnActivation : public QObject {
public:
    static QString name() { return QStringLiteral("show_on_activation"); }

    ShowOnActivation(QWidget* window, QWidget* notice) : QObject(notice), shown(notice) {
        setObjectName(name());
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            shown->show();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* shown;
};

// Hands a field the focus arriving by Tab once control is back in the event
// loop, after Qt has reported the focus: the field's own handling of it
// (selecting its text, moving its cursor) then comes second.
class FocusInLater : public QObject {
public:
    explicit FocusInLater(QWidget* field) : QObject(field), watched_field(field) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || passing)
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
        QTimer::singleShot(0, this, [this, reason] {
            // The focus may have moved on meanwhile.
            if (!watched_field->hasFocus()) return;
            QFocusEvent again(QEvent::FocusIn, reason);
            passing = true;
            QCoreApplication::sendEvent(watched_field, &again);
            passing = false;
        });
        return true;
    }

private:
    QWidget* watched_field;
    bool passing = false;
};

}  // namespace

void focus_reported_first(QWidget* field) {
    new FocusInLater(field);
}

void make_notice(QLabel* label, const QString& spoken) {
    label->setProperty(notice_property, true);
    label->setAccessibleName(spoken);
    take_over(label);
}

void make_quiet(QLabel* label, const QString& spoken) {
    label->setProperty(quiet_property, spoken);
    // A label without an accessible name reports each new text; with one, it
    // does not. The name itself is never read: ours comes from the property.
    label->setAccessibleName(spoken);
    take_over(label);
}

void set_quiet_reading(QLabel* label, const QString& spoken) {
    label->setProperty(quiet_property, spoken);
}

void make_status_line(QWidget* area) {
    area->setProperty(status_property, true);
    take_over(area);
}

void make_focus_reading(QLabel* label, const QString& spoken) {
    label->setProperty(focus_reading_property, true);
    label->setAccessibleName(spoken);
    take_over(label);
}

void set_quiet_details(QLabel* label, const QString& details) {
    label->setProperty(details_property, details);
}

void announce(QWidget* window, QWidget* screen, const QString& words) {
    // A status line of no size, with one notice of no size in it: neither
    // paints anything.
    auto* line =
        screen->findChild<QWidget*>(QLatin1String(announcer_name), Qt::FindDirectChildrenOnly);
    if (line == nullptr) {
        line = new QWidget(screen);
        line->setObjectName(QLatin1String(announcer_name));
        line->setFixedSize(0, 0);
        make_status_line(line);
        auto* fresh = new QLabel(line);
        fresh->setTextFormat(Qt::PlainText);
        fresh->setFixedSize(0, 0);
        // A child made after its parent was shown stays hidden until shown.
        line->show();
    }
    auto* notice = line->findChild<QLabel*>();
    // A reader speaks a notice as it appears: out of sight first, then shown.
    notice->hide();
    delete notice->findChild<QObject*>(ShowOnActivation::name(), Qt::FindDirectChildrenOnly);
    make_notice(notice, words);
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || active == window) {
        // With the screen, before the focus moves into it: the greeting is
        // heard first. (Orca drops notices that come in a flood of more than
        // fifty events, so a screen's building keeps to fewer.)
        notice->show();
    } else {
        new ShowOnActivation(window, notice);
    }
}
