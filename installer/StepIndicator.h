#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace installer {

// One entry of the step column: a dot and the step's name; blue and bold
// for the step shown, grey otherwise.
class StepIndicator : public QWidget {
public:
    explicit StepIndicator(QWidget* parent = nullptr);

    void setText(QString const& text);
    QString text() const;
    int height() const { return sizeHint().height(); }
    // Places the indicator at origin in parent, as wide as parent, not current.
    void placeInParentView(QWidget* parent, QPoint origin);
    void setCurrentStep(bool current);
    bool isCurrentStep() const { return current; }

private:
    QLabel* indicator;
    QLabel* label;
    QPixmap dotBlue;
    QPixmap dotGray;
    bool current = false;
};

}  // namespace installer
