#pragma once

#include <cstddef>

#include "host/ExpatFeed.h"

// The memory of one expat parser, and of what its handlers keep beside it,
// held to a bound together: a document that would take more makes the
// parser fail for want of memory (or its handler stop it) at that bound,
// whatever its bytes. Expat's allocation functions take no context: each
// block records its memory, and the thread tells the memory of the parser it
// runs (Running).
class ExpatMemory {
public:
    explicit ExpatMemory(std::size_t bytesAtMost) : bytesAtMost(bytesAtMost) {}
    ExpatMemory(ExpatMemory const&) = delete;
    ExpatMemory& operator=(ExpatMemory const&) = delete;

    // A parser on this memory, with namespaces where a separator is given;
    // null where it could not be made. It may outlive a Running, not the
    // memory.
    XML_Parser NewParser(XML_Char const* separator);

    // Takes bytes for what a handler keeps; false, taking none, where they
    // would pass the bound.
    bool Take(std::size_t bytes);
    // Gives back bytes taken.
    void Give(std::size_t bytes) { used -= bytes; }
    // Whether the parser or a handler was once refused memory.
    bool Refused() const { return refused; }
    std::size_t BytesAtMost() const { return bytesAtMost; }

    // Expat's allocations on this thread go to the memory while it lives.
    class Running {
    public:
        explicit Running(ExpatMemory& memory);
        ~Running();
        Running(Running const&) = delete;
        Running& operator=(Running const&) = delete;

    private:
        ExpatMemory* const before;
    };

private:
    std::size_t const bytesAtMost;
    std::size_t used = 0;
    bool refused = false;
};
