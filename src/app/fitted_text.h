// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

class QFont;
class QPaintDevice;

// Text from outside the program (a name, a stored value), shown by both
// programs. Such text is data: it is shown on one line, never as markup, and
// never makes a widget wider than its place.

// How `text` reads on one line: control characters (a line break in a stored
// name, say) show as their visible pictures instead of breaking the line.
QString one_line(const QString& text);

// `text` shortened with "…" at its end to fit `width` pixels on `device`;
// whole when it fits. Cheap for any length: only the first few thousand
// characters are ever measured.
QString fitted(const QString& text, const QFont& font, int width, const QPaintDevice& device);

// The whole of an outside text as a tooltip: escaped so it is never read as
// markup, and cut to a length a tooltip can show.
QString tooltip_for(const QString& text);

// A label for outside text that takes the width its place gives it and shows as
// much of the text as fits. The whole text stays its accessible name, and its
// tooltip while it is shortened.
class FittedLabel : public QLabel {
public:
    explicit FittedLabel(const QString& text);
    // Shows `text` in place of the text it held, fitted to the label's width.
    void set_whole_text(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    QString whole;
    bool shortened = false;
};

// A button whose caption holds outside text: "&" shows as itself (never a
// shortcut marker), and the caption is shortened with "…" to the button's
// width, which the caption never widens. The whole caption stays its
// accessible name, and its tooltip while it is shortened.
class FittedButton : public QPushButton {
public:
    explicit FittedButton(const QString& caption);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    QString whole;
};
