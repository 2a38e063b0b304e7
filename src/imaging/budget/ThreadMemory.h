#pragma once

#include <cstddef>

// What the executor's threads map as they start: each its stack, and an
// allocator arena for each that finds none free (glibc reserves an arena's
// address space whole, 64 MiB, the first time a thread allocates), or, where
// the threads share the arenas, what each grows the shared heap by; and what
// the threads the process starts beside them map: a thread that runs but
// has not allocated yet holds no arena, and takes one as it first does.
struct ThreadAccounts {
    // The pool's threads a render runs on (with those started in the place of
    // threads that wait for another render's room), and those running now.
    int wanted = 0;
    int running = 0;
    // The process's threads and the allocator's arenas now: an arena beyond
    // the threads is free for a thread that starts.
    int processThreads = 0;
    int arenas = 0;
    // What a thread's stack and an arena map.
    std::size_t stackBytes = 0;
    std::size_t arenaBytes = 0;
    // Whether the threads share the arenas there are (from a start under a
    // limit, or ShareArenasWhereNoneFits): no thread that starts makes one.
    bool arenasShared = false;
    // Threads the process is yet to start beside the pool's, which take an
    // arena as the pool's do (the programs ledger's renewal, started as the
    // first reservation is told), and each one's stack.
    int startingBeside = 0;
    std::size_t besideStackBytes = 0;
    // Where they share them: what each thread that starts grows the shared
    // heap by at most with the small blocks it holds (larger ones are mapped
    // apart, and counted by whoever asks for them), and what the heap may
    // yet keep free beside what they hold, beyond what it keeps free now.
    std::size_t threadHeapBytes = 0;
    std::size_t heapKeptFree = 0;

    // This process's, for a render on this many threads.
    static ThreadAccounts OfThisProcess(int threads);
};

// The threads the process runs now.
int ProcessThreads();

// What the threads a render is yet to start map, by those accounts.
std::size_t ReservedIn(ThreadAccounts const& accounts);

// Where the address-space or data limit leaves no room for an allocator
// arena for each of `starting` threads about to start, the threads the
// process starts from then on share the arenas there are: a thread whose
// arena cannot be made maps every buffer it allocates on its own, at system
// calls and page faults each, which took a small photo's render from a
// tenth of a second to ten under a tight limit. For whoever may start
// threads; once shared, they stay so.
void ShareArenasWhereNoneFits(int starting);

// Whether the program started under an address-space or data limit: its
// threads share the allocator's arenas from its start then.
bool StartedUnderAMemoryLimit();

// What a figure told under a limit leaves beside the need it measured: the
// heap's own steps and, once the threads share the arenas, what the shared
// heap keeps free at most, by which what the program holds rises and falls,
// and what the pool's threads yet to start beyond one map, whoever starts
// them (the window's thumbnails start them beside the preview's render), so
// that a limit raised to the figure holds what was refused.
std::size_t ToldFigureLeeway();

// Whether a thread can start now, under a memory limit (always without
// one): Qt's pools drop a thread they could not start, and the work handed
// to it, without a word. The thread started to tell leaves its stack for
// the next.
bool AThreadStarts();
