#pragma once

#include <cstddef>
#include <functional>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/PlaneStore.h"
#include "imaging/Progress.h"

// Blurs plane `plane` of `store` over the rows of `rows` (as wide as the
// store) as GaussianBlur with extendEdges would blur an image of those rows
// alone, to the last bit, on up to `threads` threads: along its rows a band
// at a time, then down its columns a strip at a time. `fill`, where given,
// makes each band's samples (a one-channel image over the band) before it is
// blurred, in place of reading them from the plane; `finish`, where given,
// takes each strip once blurred, in place of writing it back to the plane
// (which then keeps the rows' blur only). Only for sigmas the recursive
// filter serves, or below 0.01 (nothing is blurred then). Progress moves
// band by band and strip by strip; a cancel leaves as RenderAbortException
// with the plane partly blurred.
void BlurStoredPlane(PlaneStore& store, int plane, IntRect const& rows, double sigma,
                     AbortTester const& tester, ProgressUpdateSink* sink, double from, double to,
                     int threads, StoreBands const& bands,
                     std::function<void(Image<float>&)> const& fill = {},
                     std::function<void(Image<float>&)> const& finish = {});

// The tallest band and the widest strip of `rows` BlurStoredPlane works:
// the first of each.
IntRect StoredBand(IntRect const& rows, StoreBands const& bands);
IntRect StoredStrip(IntRect const& rows, StoreBands const& bands);

// What BlurStoredPlane holds beside the store at most: a band or a strip
// and the filter's lines on each thread, and what `finish` holds beside a
// strip, `finishBytes`.
std::size_t StoredBlurBytes(IntRect const& rows, double sigma, int threads, StoreBands const& bands,
                            std::size_t finishBytes = 0);

// Calls work(band) for the bands of `bands.rows` rows of rect, spread over
// up to `threads` threads, each band done moving `progress` on (may be
// null) and a cancel tested before it.
void EachStoreBand(IntRect const& rect, int threads, StoreBands const& bands,
                   AbortTester const& tester, ProgressUpdateSink* sink, double from, double to,
                   std::function<void(IntRect const&)> const& work);
