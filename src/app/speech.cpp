// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>
#include <QVariant>

namespace {

const char* const notice_property = "notice";
const char* const quiet_property = "quiet_reading";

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

QAccessibleInterface* speech_interface(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QLabel")) return nullptr;
    auto* label = static_cast<QWidget*>(object);
    if (object->property(notice_property).toBool()) {
        // Its name is the accessible name make_notice sets.
        return new QAccessibleWidget(label, QAccessible::Notification);
    }
    if (object->property(quiet_property).isValid()) return new QuietLabel(label);
    return nullptr;
}

void take_over(QLabel* label) {
    // Factories installed later are asked first, so this one comes before
    // Qt's own for labels.
    static const bool installed = [] {
        QAccessible::installFactory(speech_interface);
        return true;
    }();
    Q_UNUSED(installed);
    // Setting the label's text may already have made it an interface of a
    // plain label; drop that, so the next query builds ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace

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
