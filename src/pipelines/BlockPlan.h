#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/PlaneStore.h"
#include "pipelines/FilmLook.h"

// How a look works one block: the pieces it is cut into, one after the
// other, so that the working images of each fit the memory a block may
// take, and the strategy each piece is worked by.
struct BlockPlan {
    std::vector<IntRect> pieces;
    // A step that acts reads neighbours: the block is worked on a working
    // image held whole or a channel at a time, not in bands of rows alone.
    bool readsNeighbours = false;
    // The steps from the first that reads neighbours to the last are worked
    // one channel at a time: blurs alone wherever they can, and with the
    // resize or a clamp among them only where the whole image would not fit.
    bool byChannel = false;
    bool channelsToSaveMemory = false;
    // Held a channel at a time, and every step after the last that reads
    // neighbours works within each channel too: each channel is finished
    // and blended into the block in turn, and no image of every channel of
    // the block is held.
    bool finishedByChannel = false;
    // On the whole working image, the last step that reads neighbours
    // writes its rows apart (the resize): it is not applied to the working
    // image but makes each few rows of the piece from it as the piece is
    // finished, so no copy of what it makes is held.
    bool finishesApart = false;
    // Held a channel at a time only through the steps before this one (its
    // index in the look), the far-reaching blurs that work each channel
    // alone: every channel of what it and the later steps read for the
    // piece is then kept, and they are worked on that whole. Only where the
    // whole working image would not fit what the process can have.
    std::optional<std::size_t> wholeFrom{};
    // Over the room the process has, the block is worked as one piece on its
    // whole working image held in a store of planes (PlaneStore) rather than
    // cut: each far-reaching step is then worked once, however little
    // memory there is. The store holds a plane for each sample of the
    // working image and the scratch planes its steps take (`planes`), the
    // first `planesInMemory` of them in memory, which `bytes` counts, the
    // others on the disc (`discBytes`); every pass works it in `bands`.
    bool stored = false;
    int planes = 0;
    int planesInMemory = 0;
    std::size_t discBytes = 0;
    StoreBands bands{};
    // The most bytes of images working any of its pieces holds at once,
    // counted from what the steps declare they hold, with what they hold
    // for the whole render (HeldBytes: the pictures of picture layers).
    std::size_t bytes = 0;
    // Whether bytes fit the most the process can have (see PlanBlock);
    // where no cut does, bytes is the least any that was tried would hold.
    bool fits = true;
    // The threads its passes run on, each holding its own bands and lines:
    // the render's as far as the executor's pool has them, fewer where only
    // fewer fit.
    int threads = 1;
    // What those threads take beyond the first from the room it was planned
    // in (MemoryRoom::threadBytes: their stacks and arenas), beside `bytes`.
    std::size_t threadBytes = 0;
};

// The rows a row group holds: few enough that every channel of them stays
// small.
inline constexpr int kGroupRows = 16;
// The rows a step that writes its rows apart makes at a time: enough that
// the rows its taps read around them add little.
inline constexpr int kApartRows = 64;

// The indexes of the look's steps that change anything in working images of
// this layout, in their order. A clamp is left out where the samples it gets
// are known to lie within 0..1 already.
template <class T>
std::vector<std::size_t> ActingSteps(FilmLook<T> const& look, PixelOrganization const& layout);

// The working image's area for the pixels of `block`: what the look reads
// for them, within the selection mask (when there is one) and the input.
template <class T>
IntRect WorkingArea(FilmLook<T> const& look, RenderParameters<T> const& params,
                    IntRect const& block);
// The same for what the look's steps from `step` on read.
template <class T>
IntRect WorkingAreaFrom(FilmLook<T> const& look, RenderParameters<T> const& params,
                        IntRect const& block, std::size_t step);

// The bytes of working images a block of a render of this layer may take:
// kWorkingBytesPerLayerPixel per pixel of the layer, and never fewer than
// kWorkingBytesAtLeast, so that small photos are not cut. With an 8-bit
// photo, its result and the threads' own buffers, a render then stays within
// 16 bytes a pixel, but for a look that reads so far around its pixels that
// its pieces would work their margins out over and over (see PlanBlock).
// Such a look holds its working image over what a piece reads, at least half
// the layer, and beside it at most half as much again (a channel's scratch,
// sharpening's band of rows; the resize makes its rows apart): with
// every width at its slider's end, about 21 bytes a pixel of a 24-megapixel
// photo's render. That is the least these steps allow without working the
// far ones over more than twice: the glow and the film blur read most of the
// photo around every pixel, and sharpening after them mixes the channels, so
// every channel of their result is held at once, beside the photo. Working
// the far ones a channel at a time holds less only in pieces, each working
// them out over the photo again: PlanBlock does so only where the process
// cannot have what the whole working image takes.
std::size_t WorkingBytesAtMost(IntRect const& layer);
inline constexpr double kWorkingBytesPerLayerPixel = 7.5;
inline constexpr std::size_t kWorkingBytesAtLeast = std::size_t{128} << 20;

// The plan of `block`, whose pieces' working images take at most `most`
// bytes where halving the longer side of a piece can bring them there
// (pieces are not cut below 128 pixels a side) without the pieces' working
// images covering more than kWorkAtMost times the block's: a look that reads
// far around its pixels is cut less, or not at all, and holds more. A look
// whose steps all work pixel by pixel holds a few rows at a time and is never
// cut.
//
// `ceiling` is the most the block's work may hold at all: what the process
// can have (the machine's available memory, its address-space and data
// limits) beside what the render holds already. A plan over it whose steps
// that read neighbours can all work an image held in a store (WorksStored)
// is stored: one piece, its working image's planes in memory as far as the
// ceiling has room beside the bands its passes work, the others on the
// disc, its bands narrowed where even those do not fit. Any other is cut
// further, taking the time (each piece works out its margin again), but no
// further than its pieces' working images cover kWorkAtMost times what the
// plan under no ceiling works (twice its processor time): the strategy as
// it is, and, where the whole working image holds the look's far-reaching
// blurs, a plan that works them a channel at a time (wholeFrom), which
// weighs twice; the one of least work that fits is taken. Where none fits,
// the plan does not (fits false) and holds the least bytes of those tried,
// what a ceiling would need for one within that bound.
// Without `mayStore` (the disc cannot take the planes) a plan that would be
// stored is cut instead. The plan counts the buffers of the threads its
// passes run on (ParallelThreads of the render's); where none fits them, it
// takes the most threads that one fits on, the pixels being the same on any,
// and a store's narrowed bands or pieces cut to fit only where no number of
// threads fits the plan under no ceiling or a store with whole bands.
// `threadBytes` is what each more thread takes from `ceiling`, a room
// measured for one (MemoryRoom::threadBytes); where none fits, the plan
// holding the least with its threads' bytes is answered.
//
// A stored plan's bands are narrowed only as far as each call that reads or
// writes a band of a plane on the disc (a strip's width of each of its rows)
// moves kStoreSamplesPerCallAtLeast samples, as many as the passes' own
// bands do: below that the system's work for the calls outweighs the
// pixels' (bands of 2 rows in strips of 16 columns took eleven times the
// processor time of the render in memory at 24 megapixels, in six million
// calls; at the least room Mood Crunchy was taken in on one thread, calls of
// 2048 samples took up to 2.1 times, of 8192 at most 1.7). Strips narrow
// where their bands grow as much taller, and a narrow photo's bands take as
// many rows as that needs.
inline constexpr double kWorkAtMost = 2.0;
// What a piece cut to fit the room costs beyond the pixels of its working
// area, in pixels' work, for each thread its steps are spread over: every
// step's run handed to the threads and waited for, their bands and lines
// made afresh and the pages of the piece's images handed out again (sixty-four
// pieces of Mood Crunchy on 8 threads took 2.2 times the processor time of
// the render in four, where their working areas cover 1.9 times its own).
inline constexpr double kPieceWorkPixelsPerThread = 16384.0;
inline double PieceWorkBeyondArea(int threads) {
    return kPieceWorkPixelsPerThread * std::max(1, threads);
}
// The work of a plan's pieces together as the cut road weighs it against
// kWorkAtMost times that of the plan under no room: each piece's working
// area and PieceWorkBeyondArea on the plan's threads, twice over where the
// far-reaching steps are worked a channel at a time (the steps before them
// worked out again for every channel).
template <class T>
double PiecesWork(FilmLook<T> const& look, RenderParameters<T> const& params,
                  BlockPlan const& plan);
inline constexpr long long kStoreSamplesPerCallAtLeast =
    static_cast<long long>(StoreBands{}.rows) * StoreBands{}.columns;
inline constexpr std::size_t kNoCeiling = std::numeric_limits<std::size_t>::max();
// The samples one call moves for a band of a stored plane `width` wide.
long long StoreSamplesPerCall(StoreBands const& bands, int width);

template <class T>
BlockPlan PlanBlock(FilmLook<T> const& look, RenderParameters<T> const& params,
                    IntRect const& block, std::size_t most, std::size_t ceiling = kNoCeiling,
                    bool mayStore = true, std::vector<std::size_t> const& threadBytes = {});
