#pragma once

#include <QString>
#include <optional>

class QObject;
class QWidget;

namespace installer {

class SetupController;

// The texts a step shows in the window. A null text stands for "no text".
class StepModel {
public:
    virtual ~StepModel() = default;
    virtual QString mainLabelText() const = 0;
    virtual QString stepIndicatorLabelText() const = 0;
    virtual QString informativeText() const = 0;
};

// What the window asks of a step. The direction of a move is the new step
// number minus the current one.
class StepController {
public:
    virtual ~StepController() = default;
    // Asked on the step being left; false vetoes the move.
    virtual bool canProceed(int direction) = 0;
    // Told to the step being left, once the new view is in place.
    virtual void didProceed(int direction) = 0;
    // Told to the step entered.
    virtual void didEnter(StepModel* model, QWidget* view, SetupController* main,
                          int direction) = 0;
    virtual bool enableForward() const = 0;
    virtual bool enableBackward() const = 0;

    // Optional: a step that swaps views of its own answers the one shown.
    virtual QWidget* currentView() const { return nullptr; }
    // Optional: a value means the step answers; true means it handles the
    // move inside itself through proceedInBranch.
    virtual std::optional<bool> willBranch(int /*direction*/) { return std::nullopt; }
    virtual void proceedInBranch(int /*direction*/) {}
    // Optional: a button inside the step's view was pressed; answers whether
    // the step handles such presses.
    virtual bool buttonPressed(QObject* /*sender*/) { return false; }
};

}  // namespace installer
