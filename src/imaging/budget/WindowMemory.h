#pragma once

#include <QString>
#include <cstddef>
#include <optional>

// What the program maps with its window up and idle, no photo open, under an
// address-space limit (its threads sharing the allocator's arenas from the
// start): at most 693,448 kB (710.1 MB) in each of three starts on an X
// server with Mesa's software renderer, QtWebEngine's context included; and
// beside it the leeway of a figure told under a limit, the 16 MiB the shared
// heap may keep free and the 8 MiB stack of the thread the first reservation
// starts. Under limits below it the start failed each time in its own way
// and without a word: a thread Qt could not start waited on, the GL driver
// aborting or faulting as QtWebEngine made its context, a window left black.
inline constexpr std::size_t kWindowNeedsBytes = 736'000'000;
// The same against a data-size limit (ulimit -d): the least limit under which
// the window was drawn whole, 244,000 kB (249.9 MB; at 242,500 kB its
// pictures were left out, below 200,000 kB it faulted), with the same leeway.
inline constexpr std::size_t kWindowNeedsDataBytes = 275'000'000;

// What the program maps with the box up that tells why it cannot start, and
// nothing else (no GL context made for it): at most 297,596 kB (304.7 MB) in
// each of three starts, measured the same way, and beside it the same
// leeway; against a data-size limit, the least under which the box was drawn
// whole, 23,500 kB (24.1 MB; at 21,000 kB no thread could start for it), with
// that leeway. Under a limit below either the refusal is written to the
// standard error alone: no box can be counted on there.
inline constexpr std::size_t kStartRefusalBoxNeedsBytes = 330'000'000;
inline constexpr std::size_t kStartRefusalBoxNeedsDataBytes = 50'000'000;

// The process's own limits on its memory, each where it has one.
struct OwnMemoryLimits {
    // ulimit -v and ulimit -d.
    std::optional<std::size_t> addressSpace;
    std::optional<std::size_t> data;

    // This process's, read from the system alone, so that they can be asked
    // before anything starts.
    static OwnMemoryLimits OfThisProcess();
};

// Why a program under these limits cannot show its window, with what it
// needs and what the limit that refuses it allows it (a need rounded up and
// a limit down, so that a limit raised by the difference told holds the
// window), and whether the limits hold the box that tells it.
struct WindowRefusal {
    QString text;
    bool boxFits = false;
};
// None where the window fits.
std::optional<WindowRefusal> WindowMemoryRefusal(OwnMemoryLimits const& limits);
