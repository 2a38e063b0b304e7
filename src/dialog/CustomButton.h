#pragma once

#include <QToolButton>

// A tool button that also reports double-clicks.
class CustomButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

signals:
    void doubleClicked();

protected:
    // Reports the double-click, then treats it as a press, as a plain widget does.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
