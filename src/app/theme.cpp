#include "app/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>

namespace theme {

namespace {

const QString style_sheet = QStringLiteral(R"(
QWidget { color: %1; }
QPushButton {
    background-color: %2; color: %1; border: none; border-radius: %7px;
    padding: 0px 8px;
}
QPushButton:hover { background-color: %3; }
QPushButton:focus { border: 2px solid %1; }
QLineEdit {
    background-color: %4; color: %1; border: 2px solid %5; border-radius: %7px;
    padding: 0px 6px; selection-background-color: %2;
}
QLineEdit:focus { border-color: %2; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 0px; }
QScrollBar::handle:vertical { background: #696969; border-radius: 6px; min-height: 20px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QMessageBox { background-color: %6; }
QMessageBox QPushButton { min-width: 80px; min-height: 28px; }
)");

struct Chain {
    QStringList families;
    bool heavy;  // the stand-in needs bold to look like the original
};

// The first family in `wanted` that is installed leads the chain; the rest
// stay as fall-backs for characters it lacks.
QStringList installed_first(const QStringList& wanted) {
    const QStringList installed = QFontDatabase::families();
    QStringList chain;
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive)) chain << family;
    }
    return chain.isEmpty() ? wanted.mid(1) : chain;
}

const Chain& chain_for(Family family) {
    static const Chain impact{installed_first({QStringLiteral("Impact"),
                                               QStringLiteral("Roboto Condensed"),
                                               QStringLiteral("DejaVu Sans Condensed")}),
                              false};
    static const Chain helvetica{
        installed_first({QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("DejaVu Sans")}),
        false};
    static const Chain courier{
        installed_first({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                         QStringLiteral("DejaVu Sans Mono")}),
        false};
    switch (family) {
        case Family::impact: {
            static const Chain stand_in{impact.families,
                                        !impact.families.startsWith(QStringLiteral("Impact"))};
            return stand_in;
        }
        case Family::helvetica:
            return helvetica;
        case Family::courier:
            return courier;
    }
    return helvetica;
}

}  // namespace

void apply(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    const QColor text_colour(text);
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::WindowText, text_colour);
    palette.setColor(QPalette::Base, QColor(input));
    palette.setColor(QPalette::AlternateBase, QColor(frame));
    palette.setColor(QPalette::Text, text_colour);
    palette.setColor(QPalette::Button, QColor(button));
    palette.setColor(QPalette::ButtonText, text_colour);
    palette.setColor(QPalette::Highlight, QColor(button));
    palette.setColor(QPalette::HighlightedText, text_colour);
    palette.setColor(QPalette::PlaceholderText, QColor(placeholder));
    palette.setColor(QPalette::ToolTipBase, QColor(QStringLiteral("#ffffe0")));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    application.setPalette(palette);

    application.setStyleSheet(
        style_sheet.arg(text, button, button_hover, input, input_border, window)
            .arg(radius));
}

QFont font(Family family, int points, int style) {
    const Chain& chain = chain_for(family);
    QFont result;
    result.setFamilies(chain.families);
    result.setPointSize(points);
    result.setBold((style & bold) != 0 || chain.heavy);
    result.setUnderline((style & underline) != 0);
    return result;
}

}  // namespace theme
