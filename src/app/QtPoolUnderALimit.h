#pragma once

#include <QString>
#include <optional>

// Under a memory limit Qt's own thread pool, which converts and scales
// pictures in parts, keeps one thread, started at once and kept for good:
// a conversion waits for every part, and a part handed to a thread that
// could not be started never runs, which left the window undrawn for good
// under a tight limit. The thread is in every figure told after. Where the
// limit leaves no room for it, why the program cannot run, with the figures.
std::optional<QString> HoldQtsPoolUnderALimit();
