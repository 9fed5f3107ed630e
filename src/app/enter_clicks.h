// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractButton;

// Enter and the keypad's Enter press the watched button while it has the
// focus, as Space does; held down, it presses once. Owned by the button, so
// it goes with it.
class EnterClicks : public QObject {
public:
    explicit EnterClicks(QAbstractButton* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* button;
};
