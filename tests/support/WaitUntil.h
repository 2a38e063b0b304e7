#pragma once

#include <functional>

namespace velmo::test {

// How long a test waits for a condition unless it says otherwise: long enough
// for a machine busy with several builds under a sanitizer, since a wait ends
// as soon as its condition holds.
inline constexpr int kPatience = 120000;

// Runs the calling thread's events until the condition holds; false when it
// still does not once the time is up. Between checks the thread sleeps a
// moment, leaving the cores to the work it waits for.
bool WaitUntil(std::function<bool()> const& condition, int milliseconds = kPatience);

}  // namespace velmo::test
