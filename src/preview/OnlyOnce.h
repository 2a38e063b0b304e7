#pragma once

// A re-entrance guard of the GUI thread: a guarded section does its work only
// when no other guarded section is active further up the stack (an event
// loop run from inside one must not start a second host read).
class OnlyOnce {
public:
    OnlyOnce() : first(count++ == 0) {}
    ~OnlyOnce() { --count; }
    OnlyOnce(OnlyOnce const&) = delete;
    OnlyOnce& operator=(OnlyOnce const&) = delete;

    // True when this section may do its work.
    bool IsFirst() const { return first; }

    static int count;

private:
    bool first;
};
