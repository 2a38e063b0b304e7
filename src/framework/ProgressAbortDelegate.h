#pragma once

#include <QString>

// What a long render reports its progress to and asks whether the user wants
// it stopped. The render engine calls these on the thread that started the
// render; none may throw.
class ProgressAbortDelegate {
public:
    virtual ~ProgressAbortDelegate() = default;
    virtual bool CheckAbort() = 0;
    // 0 to 1, never decreasing within one render.
    virtual void UpdateProgress(double fraction) = 0;
};
