#pragma once
// A radio button that answers a click anywhere on it, not only on its
// circle and text, as the choices of the schema's small dialogs expect.
#include <QRadioButton>

class TWideRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
