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

// What the program maps with the box up that tells why it cannot start, and
// nothing else (no GL context made for it): at most 297,596 kB (304.7 MB) in
// each of three starts, measured the same way, and beside it the same
// leeway. Under a limit below it the refusal is written to the standard
// error alone: no box can be counted on there.
inline constexpr std::size_t kStartRefusalBoxNeedsBytes = 330'000'000;

// The address-space limit (ulimit -v) the process runs under, if any; read
// from the system alone, so that it can be asked before anything starts.
std::optional<std::size_t> AddressSpaceLimit();

// Why a program under an address-space limit of `limit` bytes cannot show
// its window, with what it needs and what the limit allows it (a need
// rounded up and a limit down, so that a limit raised by the difference told
// holds the window); none where it can.
std::optional<QString> WindowMemoryRefusal(std::size_t limit);
