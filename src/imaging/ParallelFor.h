#pragma once

#include <functional>

// Runs work(0) .. work(count − 1), each once, on the calling thread and on up
// to maxThreads − 1 helpers of the executor's pool, and returns when all
// have run. Only helpers that start at once are used, so a busy pool (or a
// call from a pool thread) never waits for a free thread: the calling thread
// then does the work itself. The first exception thrown by work stops the
// handing out of further items and is rethrown here once every running item
// has ended.
void ParallelFor(int count, int maxThreads, std::function<void(int)> const& work);
// The most threads ParallelFor runs work on at once: maxThreads, as far as
// the executor's pool has them. What a plan counts each thread's buffers for.
int ParallelThreads(int maxThreads);

struct IntRect;

// The bands a thread takes by default: a few even out their costs.
constexpr int kRowBandsPerThread = 4;
// For work that starts every band at no cost.
constexpr int kFineRowBandsPerThread = 16;

// Calls work(band) for bands of whole rows that together cover rect, each
// once, on up to maxThreads threads as ParallelFor does. Steps that work
// pixel by pixel give the same result however the rows are banded. Work that
// costs nothing to start a band with may ask for more bands a thread, so that
// the last bands to end leave the other threads idle for less time.
void ForEachRowBand(IntRect const& rect, int maxThreads,
                    std::function<void(IntRect const& band)> const& work,
                    int bandsPerThread = kRowBandsPerThread);
// The rows of each band ForEachRowBand cuts `height` rows into (the last
// band may have fewer).
int RowBandRows(int height, int maxThreads, int bandsPerThread = kRowBandsPerThread);
