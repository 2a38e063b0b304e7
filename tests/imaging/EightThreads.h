#pragma once

#include <cstddef>
#include <latch>
#include <thread>
#include <vector>

#include "imaging/IntRect.h"

// Runs work on eight threads at once, as render tasks call re-entrant pixel
// code: all threads are released together, so their work overlaps.
namespace imaging_test {

constexpr int kEightThreads = 8;

// Runs work(k) for k = 0..7, each on its own thread.
template <class Work>
void OnEightThreads(Work work) {
    std::latch start(kEightThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kEightThreads; ++k) {
        threads.emplace_back([&, k] {
            start.arrive_and_wait();
            work(k);
        });
    }
    for (std::thread& t : threads) t.join();
}

// The squares area divides into for eight threads (fewer when it is small).
inline std::vector<IntRect> EightSquaresOf(IntRect const& area) {
    return area.DivideIntoSquares(kEightThreads);
}

// Runs work(square) for each of area's eight squares, each on its own thread.
template <class Work>
void OnEightSquares(IntRect const& area, Work work) {
    std::vector<IntRect> const squares = EightSquaresOf(area);
    std::latch start(static_cast<std::ptrdiff_t>(squares.size()));
    std::vector<std::thread> threads;
    for (IntRect const& square : squares) {
        threads.emplace_back([&, square] {
            start.arrive_and_wait();
            work(square);
        });
    }
    for (std::thread& t : threads) t.join();
}

}  // namespace imaging_test
