#pragma once

#include <QList>

#include "framework/FilterParameters.h"

// The filter dialog's undo list: complete copies of the live parameter set,
// oldest first, with no depth limit. The current step lies Offset() steps
// below the newest one; Offset() is -1 while the list is empty.
class UndoList {
public:
    // Appends a copy of the set as the newest, current step, after dropping
    // the steps that were undone; nothing when the set equals the current
    // step. True when a step was added.
    bool Add(FilterParametersMap const& set);
    // The step to apply, now current; null when there is no older (newer)
    // step, and then nothing changes.
    FilterParametersMap const* Undo();
    FilterParametersMap const* Redo();

    int Size() const { return int(steps.size()); }
    int Offset() const { return offset; }
    QList<FilterParametersMap> const& Steps() const { return steps; }

private:
    FilterParametersMap const* Current() const;

    QList<FilterParametersMap> steps;
    int offset = -1;
};
