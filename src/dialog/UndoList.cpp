/*
 * Undo() and Redo() only move an offset counted back from the newest step; Add() cuts off the
 * steps behind it.
 */
#include "dialog/UndoList.h"

FilterParametersMap const* UndoList::Current() const {
    // Three steps and offset 1 give index 1, the middle one.
    int const index = Size() - 1 - offset;
    if (offset < 0 || index < 0) return nullptr;
    return &steps[index];
}

bool UndoList::Add(FilterParametersMap const& set) {
    if (FilterParametersMap const* const current = Current(); current && current->map == set.map) {
        return false;
    }
    for (int i = 0; i < offset && steps.size() > 1; ++i) steps.removeLast();
    offset = 0;
    steps.append(set);
    return true;
}

FilterParametersMap const* UndoList::Undo() {
    // An empty list stops here too (0 >= 0), leaving offset at -1.
    if (offset + 1 >= Size()) return nullptr;
    ++offset;
    return Current();
}

FilterParametersMap const* UndoList::Redo() {
    if (offset < 1) return nullptr;
    --offset;
    return Current();
}
