#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <QWheelEvent>
#include <QWidget>

#include "dialog/ParameterControl.h"

namespace dialog_test {

// What a control reported, in order: a value (key and value) or an undo step.
struct Report {
    bool undo = false;
    int key = 0;
    QVariant value;
};

// Listens to a control the way the filter dialog does: ValueChanged by
// pointer, AddUndoStep() by its signature.
class SignalLog : public QObject {
    Q_OBJECT

public:
    explicit SignalLog(ParameterControl* control);

    QVector<Report> reports;

    QVector<Report> Values() const;
    int UndoSteps() const;
    void Clear() { reports.clear(); }

public slots:
    void OnValue(int key, QVariant value) { reports.push_back({false, key, value}); }
    void OnUndo() { reports.push_back({true, 0, {}}); }
};

void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void Move(QWidget* widget, QPoint at, Qt::MouseButtons held = Qt::LeftButton);
void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* widget, QPoint at);
// Delivers a wheel event of one notch (up for a positive angle, down for a
// negative one) to the widget alone; true when the widget kept it. The
// application hands an ignored wheel on to the parents.
bool Wheel(QWidget* widget, int angle = 120);
void FocusOut(QWidget* widget);

}  // namespace dialog_test
