#include "pipelines/BlockPlan.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "imaging/HostMemory.h"
#include "imaging/ParallelFor.h"
#include "imaging/budget/ProcessMemory.h"
#include "pipelines/FilmWorkingImage.h"

namespace {

// Pieces are not cut below this side.
constexpr int kPieceSideAtLeast = 128;

// A store's bands and strips are not cut below these.
constexpr int kStoreRowsAtLeast = 2;
constexpr int kStoreColumnsAtLeast = 16;
// The shapes of a store's bands and strips a plan may take over a working
// image `width` wide where the passes' own do not fit or pay: those whose
// calls move kStoreSamplesPerCallAtLeast samples, from the thinnest band
// that does up to the passes' own rows, or as many rows as that needs (a
// narrow photo's).
std::vector<StoreBands> StoreShapes(int width) {
    StoreBands const first;
    std::vector<StoreBands> shapes;
    for (int columns = first.columns; columns >= kStoreColumnsAtLeast; columns /= 2) {
        for (int rows = kStoreRowsAtLeast;; rows *= 2) {
            StoreBands const shape{.rows = rows, .columns = columns};
            if (StoreSamplesPerCall(shape, width) >= kStoreSamplesPerCallAtLeast) {
                shapes.push_back(shape);
                if (rows >= first.rows) break;
            }
        }
    }
    return shapes;
}

// One round of cutting: every piece whose images take more than `most`
// bytes and whose longer side can be halved into two, the others as they
// are, with the largest bytes among them.
struct CutRound {
    std::vector<IntRect> pieces;
    std::size_t largest = 0;
};

template <class Bytes>
CutRound HalvedOnce(std::vector<IntRect> const& pieces, std::size_t most, Bytes const& bytes) {
    CutRound round;
    auto const keep = [&](IntRect const& piece, std::size_t pieceBytes) {
        round.pieces.push_back(piece);
        round.largest = std::max(round.largest, pieceBytes);
    };
    for (IntRect const& piece : pieces) {
        bool const wide = piece.Width() >= piece.Height();
        int const side = wide ? piece.Width() : piece.Height();
        std::size_t const pieceBytes = bytes(piece);
        if (side < 2 * kPieceSideAtLeast || pieceBytes <= most) {
            keep(piece, pieceBytes);
            continue;
        }
        int const middle = (wide ? piece.left : piece.top) + side / 2;
        IntRect first = piece, second = piece;
        if (wide) {
            first.right = second.left = middle;
        } else {
            first.bottom = second.top = middle;
        }
        keep(first, bytes(first));
        keep(second, bytes(second));
    }
    return round;
}

// Halves the longer side of every piece whose images take more than `most`
// bytes, a round at a time, while a round brings the largest piece's bytes
// down and the pieces' working areas together stay within kWorkAtMost times
// the block's own. Every piece works out the margin its look reads around
// it: where that margin is wide against the pieces, cutting further only
// works it out again, at a cost that grows with the reach while the memory
// it saves hardly does, so the cutting stops there.
template <class Bytes, class Work>
std::vector<IntRect> CutByMemory(IntRect const& block, std::size_t most, Bytes const& bytes,
                                 Work const& work) {
    double const workAtMost = kWorkAtMost * work(block);
    std::vector<IntRect> pieces = {block};
    std::size_t largest = bytes(block);
    for (;;) {
        CutRound round = HalvedOnce(pieces, most, bytes);
        double worked = 0.0;
        for (IntRect const& piece : round.pieces) worked += work(piece);
        if (round.pieces.size() == pieces.size() || worked > workAtMost ||
            round.largest >= largest) {
            return pieces;
        }
        pieces = std::move(round.pieces);
        largest = round.largest;
    }
}

// Pieces whose images take more than this are cut further where that works
// out next to nothing again (CutWhileCheap).
constexpr std::size_t kCheapPieceBytesAtLeast = std::size_t{16} << 20;
constexpr double kCheapWorkAtMost = 1.25;

// Halves the longer side of every piece whose images take more than
// kCheapPieceBytesAtLeast, a round at a time, while the pieces' working
// areas together stay within kCheapWorkAtMost times the block's: for steps
// that give the same pixels however the block is cut (no blur). A new page
// a piece's images take costs the system more to hand out than working the
// few pixels around a smaller piece again, above all under a hypervisor, and
// the smaller pieces' pages serve one piece after the other.
template <class Bytes, class Work>
std::vector<IntRect> CutWhileCheap(std::vector<IntRect> pieces, IntRect const& block,
                                   Bytes const& bytes, Work const& work) {
    double const workAtMost = kCheapWorkAtMost * work(block);
    for (;;) {
        CutRound round = HalvedOnce(pieces, kCheapPieceBytesAtLeast, bytes);
        double worked = 0.0;
        for (IntRect const& piece : round.pieces) worked += work(piece);
        if (round.pieces.size() == pieces.size() || worked > workAtMost) return pieces;
        pieces = std::move(round.pieces);
    }
}

// Halves the longer side of every piece whose images take more than `most`
// bytes, a round at a time, while a round brings the largest piece's bytes
// down by at least 1/kCutToFitSavesAtLeast and the pieces' work stays within
// `workAtMost`: for a block that does not fit the memory the process can
// have otherwise. A round that saves less only works the pieces' margins out
// again (every piece of a look that reads across the photo works out nearly
// all of it); one past the work bound would cost more than twice the
// render's time (eight pieces of a look that glows across the photo took
// 6.7 times), so where the pieces that bound allows do not fit, the block is
// refused with what they would hold rather than worked so.
constexpr std::size_t kCutToFitSavesAtLeast = 32;

template <class Bytes, class Work>
std::vector<IntRect> CutToFit(IntRect const& block, std::size_t most, Bytes const& bytes,
                              Work const& work, double workAtMost) {
    std::vector<IntRect> pieces = {block};
    std::size_t largest = bytes(block);
    while (largest > most) {
        CutRound round = HalvedOnce(pieces, most, bytes);
        double worked = 0.0;
        for (IntRect const& piece : round.pieces) worked += work(piece);
        if (round.pieces.size() == pieces.size() ||
            round.largest > largest - largest / kCutToFitSavesAtLeast || worked > workAtMost) {
            break;
        }
        pieces = std::move(round.pieces);
        largest = round.largest;
    }
    return pieces;
}

// The address space of a float image of this many channels over rect.
std::size_t Floats(IntRect const& rect, int channels) {
    if (rect.IsEmpty()) return 0;
    return host_mapped_length(static_cast<std::size_t>(rect.Width()) *
                              static_cast<std::size_t>(rect.Height()) *
                              static_cast<std::size_t>(channels) * sizeof(float));
}

// The first `rows` rows of rect, within the columns of `columns`.
IntRect Top(IntRect const& rect, int rows, IntRect const& columns) {
    if (columns.IsEmpty()) return {};
    return IntRect(columns.left, rect.top, columns.right, std::min(rect.bottom, rect.top + rows));
}

// What the images a piece is worked on take at most, as the driver works it
// (LookDriver.cpp): the images it holds throughout, and beside them the most
// that any stage of the work holds at once: the row groups its bands make
// and what the steps working there declare they hold beside their images.
template <class T>
class PieceBytes {
public:
    using Steps = std::vector<std::size_t>::const_iterator;

    // The working images' layout, the acting steps, the first that reads
    // neighbours and the one past the last.
    PieceBytes(FilmLook<T> const& look, RenderParameters<T> const& params,
               PixelOrganization const& layout, std::vector<std::size_t> const& acting, Steps first,
               Steps end, int threads)
        : look(look),
          params(params),
          acting(acting),
          first(first),
          end(end),
          layout(layout),
          threads(std::max(1, threads)) {}

    // Each band of the piece made a row group at a time from the source and
    // worked through every step.
    std::size_t InRowGroups(IntRect const& piece) const {
        IntRect const area = WorkingArea(look, params, piece).Intersection(piece);
        return Groups(acting.begin(), acting.end(), piece, area, piece, kRowBandsPerThread);
    }

    // The working image of every channel (the last step that reads
    // neighbours writing its rows apart or not), or one channel's plane
    // and, unless each channel is finished in turn, the piece's pixels of
    // every channel.
    std::size_t Whole(IntRect const& piece, bool apart) const;
    std::size_t ByChannel(IntRect const& piece, bool finishedByChannel) const;
    // One channel's plane through the steps before `whole`, kept for every
    // channel where the steps from `whole` on read; those worked on it.
    std::size_t ChannelsThenWhole(IntRect const& piece, Steps whole, bool apart) const;
    // The working image held in a store, beside its planes: the bands of
    // every channel its passes work at once, and what its steps that read
    // neighbours hold beside the store.
    std::size_t Stored(IntRect const& piece, StoreBands const& bands) const {
        IntRect const area = WorkingArea(look, params, piece);
        IntRect const band = Top(area, bands.rows, area);
        std::size_t const passes =
            threads * (Floats(band, layout.totalChannels) +
                       Held(acting.begin(), acting.end(), layout, band, piece, false));
        IntRect const pieceArea = piece.Intersection(area);
        std::size_t const finish =
            threads * Floats(Top(pieceArea, kGroupRows, pieceArea), layout.totalChannels) +
            FinishedFromWorking(pieceArea, piece, false);
        std::size_t steps = 0;
        std::for_each(first, end, [&](std::size_t a) {
            FilmOperation const& step = *look.steps[a].operation;
            if (step.ReadsNeighbours()) {
                steps = std::max(steps, step.StoredBytes(area, layout, bands, threads));
            }
        });
        return std::max({passes, finish, steps});
    }

private:
    // The most that the steps of [from, to) that (do not) read neighbours
    // hold beside an image of `layout` over `image`: one that reads them
    // works it on every thread.
    std::size_t Held(Steps from, Steps to, PixelOrganization const& held, IntRect const& image,
                     IntRect const& piece, bool neighbours) const {
        std::size_t most = 0;
        std::for_each(from, to, [&](std::size_t a) {
            FilmOperation const& step = *look.steps[a].operation;
            if (step.ReadsNeighbours() != neighbours) return;
            FilmOperation::Memory const memory = step.WorkingMemory(held);
            std::size_t const threadBytes =
                neighbours ? static_cast<std::size_t>(threads) * memory.ThreadBytes(image) : 0;
            most = std::max(most, memory.Bytes(image, piece) + threadBytes);
        });
        return most;
    }
    // The bands of `rect` worked at once, bandsPerThread a thread, each
    // holding holds(band) at most (band: the largest of them).
    template <class Holds>
    std::size_t Bands(IntRect const& rect, int bandsPerThread, Holds const& holds) const {
        if (rect.IsEmpty()) return 0;
        int const rows = RowBandRows(rect.Height(), threads, bandsPerThread);
        int const count = (rect.Height() + rows - 1) / rows;
        return static_cast<std::size_t>(std::min(count, threads)) * holds(Top(rect, rows, rect));
    }
    // Those bands of `rect`, each made within the columns of `area` a row
    // group at a time in a buffer of every channel and worked through the
    // pixel by pixel steps of [from, to).
    std::size_t Groups(Steps from, Steps to, IntRect const& rect, IntRect const& area,
                       IntRect const& piece, int bandsPerThread) const {
        return Bands(rect, bandsPerThread, [&](IntRect const& band) {
            IntRect const group = Top(band, kGroupRows, area);
            return Floats(group, layout.totalChannels) +
                   Held(from, to, layout, group, piece, false);
        });
    }
    // The steps after the last that reads neighbours on row groups of the
    // piece's working pixels of every channel, held apart; or on rows that
    // step makes apart, in a buffer of every channel.
    std::size_t FinishedFromWorking(IntRect const& pieceArea, IntRect const& piece,
                                    bool apart) const {
        return Bands(piece, kRowBandsPerThread, [&](IntRect const& band) {
            IntRect const rows = Top(band, apart ? kApartRows : kGroupRows, pieceArea);
            return (apart ? Floats(rows, layout.totalChannels) : 0) +
                   Held(end, acting.end(), layout, rows, piece, false);
        });
    }

    FilmLook<T> const& look;
    RenderParameters<T> const& params;
    std::vector<std::size_t> const& acting;
    Steps first, end;
    PixelOrganization const layout;
    int const threads;
};

template <class T>
std::size_t PieceBytes<T>::Whole(IntRect const& piece, bool apart) const {
    IntRect const area = WorkingArea(look, params, piece);
    // Passes of the steps that work pixel by pixel in bands of the working
    // image, the first making it; each step that reads neighbours on all of
    // it, but for one that writes its rows apart.
    std::size_t const passes = Bands(area, kRowBandsPerThread, [&](IntRect const& band) {
        return Held(acting.begin(), end, layout, band, piece, false);
    });
    std::size_t const neighbours =
        Held(first, apart ? std::prev(end) : end, layout, area, piece, true);
    std::size_t const finish = FinishedFromWorking(piece.Intersection(area), piece, apart);
    return Floats(area, layout.totalChannels) + std::max({passes, neighbours, finish});
}

template <class T>
std::size_t PieceBytes<T>::ByChannel(IntRect const& piece, bool finishedByChannel) const {
    IntRect const area = WorkingArea(look, params, piece);
    IntRect const pieceArea = piece.Intersection(area);
    PixelOrganization const plane = PixelOrganization::SingleChannel();
    // Each channel from row groups of every channel, the steps before the
    // first that reads neighbours working there; then the channel's plane
    // through the steps up to the last, those that work pixel by pixel in
    // fine bands; then finished in fine bands or kept.
    std::size_t const fill =
        Groups(acting.begin(), first, area, area, piece, kFineRowBandsPerThread);
    std::size_t const work = std::max(Held(first, end, plane, area, piece, true),
                                      Bands(area, kFineRowBandsPerThread, [&](IntRect const& band) {
                                          return Held(first, end, plane, band, piece, false);
                                      }));
    std::size_t const finish =
        finishedByChannel ? Bands(pieceArea, kFineRowBandsPerThread,
                                  [&](IntRect const& band) {
                                      return Held(end, acting.end(), plane, band, piece, false);
                                  })
                          : FinishedFromWorking(pieceArea, piece, false);
    std::size_t const kept = finishedByChannel ? 0 : Floats(pieceArea, layout.totalChannels);
    return Floats(area, 1) + kept + std::max({fill, work, finish});
}

template <class T>
std::size_t PieceBytes<T>::ChannelsThenWhole(IntRect const& piece, Steps whole, bool apart) const {
    IntRect const area = WorkingArea(look, params, piece);
    IntRect const kept = WorkingAreaFrom(look, params, piece, *whole).Intersection(area);
    PixelOrganization const plane = PixelOrganization::SingleChannel();
    // Each channel made as ByChannel makes it and worked through the steps
    // before `whole`; the plane goes before the rest is worked.
    std::size_t const fill =
        Groups(acting.begin(), first, area, area, piece, kFineRowBandsPerThread);
    std::size_t const work = std::max(Held(first, whole, plane, area, piece, true),
                                      Bands(area, kFineRowBandsPerThread, [&](IntRect const& band) {
                                          return Held(first, whole, plane, band, piece, false);
                                      }));
    std::size_t const channels = Floats(area, 1) + std::max(fill, work);
    // Then as Whole, on what is kept.
    std::size_t const passes = Bands(kept, kRowBandsPerThread, [&](IntRect const& band) {
        return Held(whole, end, layout, band, piece, false);
    });
    std::size_t const neighbours =
        Held(whole, apart ? std::prev(end) : end, layout, kept, piece, true);
    std::size_t const finish = FinishedFromWorking(piece.Intersection(area), piece, apart);
    return Floats(kept, layout.totalChannels) + std::max({channels, passes, neighbours, finish});
}

}  // namespace

long long StoreSamplesPerCall(StoreBands const& bands, int width) {
    return static_cast<long long>(bands.rows) * std::min(bands.columns, std::max(1, width));
}

template <class T>
std::vector<std::size_t> ActingSteps(FilmLook<T> const& look, PixelOrganization const& layout) {
    using Clamps = FilmOperation::Clamps;
    std::vector<FilmStep> const& steps = look.steps;
    // Whether the colours are known to lie within 0..1 where a step gets
    // them: the working image may be filled there, and any step that
    // changes pixels may take them out.
    bool coloursInRange = look.working->FillsInRange();
    bool allInRange = coloursInRange;
    std::vector<std::size_t> acting;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        FilmOperation const& step = *steps[i].operation;
        Clamps const clamps = step.Clamping();
        bool const inRange = clamps == Clamps::kColours ? coloursInRange : allInRange;
        if (!step.Acts(layout) || (clamps != Clamps::kNothing && inRange)) continue;
        acting.push_back(i);
        // The resize's clamp keeps the margin as it is: only the colour clamp
        // of the whole working image leaves it known.
        if (clamps == Clamps::kColours) {
            coloursInRange = true;
        } else if (clamps == Clamps::kNothing) {
            coloursInRange = allInRange = false;
        }
    }
    return acting;
}

template <class T>
IntRect WorkingArea(FilmLook<T> const& look, RenderParameters<T> const& params,
                    IntRect const& block) {
    return FilmWorkingImage::WorkingRect(look.Reads(block), params);
}

template <class T>
IntRect WorkingAreaFrom(FilmLook<T> const& look, RenderParameters<T> const& params,
                        IntRect const& block, std::size_t step) {
    return FilmWorkingImage::WorkingRect(look.Reads(block, step), params);
}

template <class T>
double PiecesWork(FilmLook<T> const& look, RenderParameters<T> const& params,
                  BlockPlan const& plan) {
    double worked = 0.0;
    for (IntRect const& piece : plan.pieces) {
        IntRect const area = WorkingArea(look, params, piece);
        worked += static_cast<double>(area.Width()) * static_cast<double>(area.Height()) +
                  PieceWorkBeyondArea(plan.threads);
    }
    return (plan.byChannel ? 2.0 : 1.0) * worked;
}

std::size_t WorkingBytesAtMost(IntRect const& layer) {
    return std::max(
        kWorkingBytesAtLeast,
        static_cast<std::size_t>(kWorkingBytesPerLayerPixel * static_cast<double>(layer.Width()) *
                                 static_cast<double>(layer.Height())));
}

namespace {

// The plan on this many threads.
template <class T>
BlockPlan PlanBlockOn(FilmLook<T> const& look, RenderParameters<T> const& params,
                      IntRect const& block, std::size_t most, std::size_t ceiling, bool mayStore,
                      int threads) {
    std::vector<FilmStep> const& steps = look.steps;
    PixelOrganization const layout = look.working->Layout(params.input->organization);
    std::vector<std::size_t> const acting = ActingSteps(look, layout);
    auto const neighbours = [&](std::size_t a) { return steps[a].operation->ReadsNeighbours(); };
    auto const first = std::find_if(acting.begin(), acting.end(), neighbours);
    auto const end = first == acting.end()
                         ? first
                         : std::find_if(acting.rbegin(), acting.rend(), neighbours).base();
    PieceBytes<T> const bytes(look, params, layout, acting, first, end, threads);
    // What the steps hold for the whole render takes its part of the budget:
    // a picture two lists draw, once.
    FilmOperation::Held holds;
    for (std::size_t a : acting) steps[a].operation->AddHeld(holds);
    std::size_t held = 0;
    for (auto const& [thing, bytes] : holds) held += bytes;
    auto const beside = [held](std::size_t bound) { return bound > held ? bound - held : 0; };
    // Steps that work pixel by pixel hold only a few rows at a time.
    if (first == acting.end()) {
        BlockPlan plan{.pieces = {block}, .bytes = held + bytes.InRowGroups(block)};
        plan.fits = plan.bytes <= ceiling;
        return plan;
    }
    auto const byChannel = [&](std::size_t a) { return steps[a].operation->WorksByChannel(); };
    // Alpha weighs the colours: an image with it is held whole, and so is
    // one whose blend reads every channel of a pixel at once (the gray
    // toned by inks, one channel already).
    bool const channelsApart = !layout.hasAlpha;
    bool const channelForm =
        channelsApart && look.working->BlendsByChannel() && std::all_of(first, end, byChannel);
    auto const blur = [&](std::size_t a) {
        return neighbours(a) && !steps[a].operation->Resizes();
    };
    bool const onlyBlurs = std::all_of(first, end, blur);
    bool const blurs = std::any_of(first, end, blur);
    // The block's alpha is never blended from a working image: it is held
    // with the colours.
    bool const tailChannelForm = !layout.hasAlpha && std::all_of(end, acting.cend(), byChannel);
    bool const apart = steps[*std::prev(end)].operation->WritesApart();
    auto const pieceBytes = [&](BlockPlan const& plan, IntRect const& piece) {
        if (plan.wholeFrom) {
            return bytes.ChannelsThenWhole(piece, std::find(first, end, *plan.wholeFrom),
                                           plan.finishesApart);
        }
        return plan.byChannel ? bytes.ByChannel(piece, plan.finishedByChannel)
                              : bytes.Whole(piece, plan.finishesApart);
    };
    auto const work = [&](IntRect const& piece) {
        IntRect const area = WorkingArea(look, params, piece);
        return static_cast<double>(area.Width()) * static_cast<double>(area.Height());
    };
    // The plan cut so far as `cut` goes, its bytes counted.
    auto const cutBy = [&](BlockPlan plan, auto const& cut) {
        auto const planned = [&](IntRect const& piece) { return pieceBytes(plan, piece); };
        plan.pieces = cut(planned);
        plan.bytes = 0;
        for (IntRect const& piece : plan.pieces) {
            plan.bytes = std::max(plan.bytes, planned(piece));
        }
        plan.bytes += held;
        plan.fits = plan.bytes <= ceiling;
        return plan;
    };
    // Blurs alone are worked a channel at a time wherever they can; with the
    // resize or a clamp among them only where the whole image would not fit.
    // A resize alone is cut in pieces instead, which cost it next to nothing
    // where working out the steps before it for every channel would.
    BlockPlan wholePlan{.pieces = {block}, .readsNeighbours = true, .finishesApart = apart};
    BlockPlan channelPlan{.pieces = {block},
                          .readsNeighbours = true,
                          .byChannel = true,
                          .finishedByChannel = tailChannelForm};
    BlockPlan plan = wholePlan;
    if (channelForm) {
        channelPlan.channelsToSaveMemory =
            blurs && !onlyBlurs && pieceBytes(wholePlan, block) > beside(most);
        if (onlyBlurs || channelPlan.channelsToSaveMemory) plan = channelPlan;
    }
    // Blurs give their pixels but for a last bit wherever a piece's edge
    // falls: only steps that do not are cut below the budget.
    BlockPlan const planned = cutBy(plan, [&](auto const& planBytes) {
        std::vector<IntRect> pieces = CutByMemory(block, beside(most), planBytes, work);
        return blurs ? pieces : CutWhileCheap(std::move(pieces), block, planBytes, work);
    });
    if (planned.fits) return planned;

    // Over the most the process can have: the whole working image held in a
    // store, its planes in memory as far as the room has them and the others
    // on the disc, where every step that reads neighbours can work it so.
    bool const storable = channelsApart && std::all_of(first, end, [&](std::size_t a) {
                              FilmOperation const& step = *steps[a].operation;
                              return !step.ReadsNeighbours() || step.WorksStored(layout);
                          });
    // Where even its bands do not fit, a cut may still.
    std::optional<BlockPlan> unfitStored;
    if (storable && mayStore) {
        BlockPlan stored{.pieces = {block}, .readsNeighbours = true, .stored = true};
        int scratch = 0;
        std::for_each(first, end, [&](std::size_t a) {
            FilmOperation const& step = *steps[a].operation;
            if (step.ReadsNeighbours())
                scratch = std::max(scratch, step.StoredScratchPlanes(layout));
        });
        IntRect const area = WorkingArea(look, params, block);
        std::size_t const plane = PlaneStore::PlaneBytes(area);
        std::size_t const planeHeld = Floats(area, 1);
        // Narrower bands and strips where the room is short, as long as
        // their calls pay: of the shapes that fit, the one whose calls move
        // the most samples, the least held among those; where none fits, the
        // one that holds least, whose bytes say what would do.
        std::size_t work = held + bytes.Stored(block, stored.bands);
        if (work > ceiling ||
            StoreSamplesPerCall(stored.bands, area.Width()) < kStoreSamplesPerCallAtLeast) {
            std::optional<std::pair<StoreBands, std::size_t>> best;
            for (StoreBands const& shape : StoreShapes(area.Width())) {
                std::size_t const shapeWork = held + bytes.Stored(block, shape);
                auto const better = [&] {
                    if (!best) return true;
                    bool const fits = shapeWork <= ceiling, bestFits = best->second <= ceiling;
                    if (fits != bestFits) return fits;
                    long long const calls = StoreSamplesPerCall(shape, area.Width());
                    long long const bestCalls = StoreSamplesPerCall(best->first, area.Width());
                    if (fits && calls != bestCalls) return calls > bestCalls;
                    return shapeWork < best->second;
                };
                if (better()) best.emplace(shape, shapeWork);
            }
            stored.bands = best->first;
            work = best->second;
        }
        stored.planes = layout.totalChannels + scratch;
        std::size_t const inMemory =
            ceiling > work && planeHeld > 0 ? (ceiling - work) / planeHeld : 0;
        stored.planesInMemory =
            static_cast<int>(std::min(inMemory, static_cast<std::size_t>(stored.planes)));
        stored.bytes = work + static_cast<std::size_t>(stored.planesInMemory) * planeHeld;
        stored.discBytes = static_cast<std::size_t>(stored.planes - stored.planesInMemory) * plane;
        stored.fits = stored.bytes <= ceiling;
        if (stored.fits) return stored;
        unfitStored = stored;
    }

    // Else cut further and take the time, within twice the work of the plan
    // the room does not bound (PiecesWork): the strategy as it is, or its
    // far-reaching steps a channel at a time where the whole working image
    // holds them; each channel's plane stands for the steps before them,
    // worked out again for every channel. Where none of those fits, the
    // least that they hold is what the block would need.
    double const planWorkEach = plan.byChannel ? 2.0 : 1.0;
    double const beyondArea = PieceWorkBeyondArea(threads);
    double uncut = 0.0;
    for (IntRect const& piece : planned.pieces) uncut += planWorkEach * (work(piece) + beyondArea);
    std::vector<std::pair<BlockPlan, double>> tried;
    auto const tryCut = [&](BlockPlan const& strategy, double workEach) {
        auto const pieceWork = [&](IntRect const& piece) {
            return workEach * (work(piece) + beyondArea);
        };
        BlockPlan cut = cutBy(strategy, [&](auto const& planBytes) {
            return CutToFit(block, beside(ceiling), planBytes, pieceWork, kWorkAtMost * uncut);
        });
        double worked = 0.0;
        for (IntRect const& piece : cut.pieces) worked += pieceWork(piece);
        tried.emplace_back(std::move(cut), worked);
    };
    tryCut(plan, planWorkEach);
    if (channelForm && !plan.byChannel) tryCut(channelPlan, 2.0);
    auto const channelsUpTo = std::find_if_not(first, end, byChannel);
    if (channelsApart && layout.totalChannels > 1 && !plan.byChannel && channelsUpTo != first &&
        channelsUpTo != end) {
        BlockPlan channelsThenWhole = wholePlan;
        channelsThenWhole.byChannel = true;
        channelsThenWhole.wholeFrom = *channelsUpTo;
        tryCut(channelsThenWhole, 2.0);
    }
    auto const fitting =
        std::min_element(tried.begin(), tried.end(), [](auto const& a, auto const& b) {
            if (a.first.fits != b.first.fits) return a.first.fits;
            return a.first.fits ? a.second < b.second : a.first.bytes < b.first.bytes;
        });
    if (!fitting->first.fits && unfitStored && unfitStored->bytes < fitting->first.bytes)
        return *unfitStored;
    return fitting->first;
}

}  // namespace

template <class T>
BlockPlan PlanBlock(FilmLook<T> const& look, RenderParameters<T> const& params,
                    IntRect const& block, std::size_t most, std::size_t ceiling, bool mayStore,
                    std::vector<std::size_t> const& threadBytes) {
    // Fewer threads hold fewer bands and lines at once: where no plan fits
    // the threads the render may run, the most that one fits on, else the
    // least any holds. A store's bands narrowed to fit cost processor time
    // that fewer threads do not, and pieces cut to fit the room more (up to
    // twice the work; sixty-four pieces of a look that sharpens wide took
    // 2.2 times where its store on one thread took 1.2): the bands are
    // narrowed, or the block cut, only where no number of threads fits its
    // plan under no room or its store otherwise, and a store narrowed goes
    // before a cut.
    int const threads = ParallelThreads(params.threads);
    BlockPlan least;
    std::optional<BlockPlan> narrowed, cut;
    for (int on = threads; on >= 1; --on) {
        // The threads beyond the first take their stacks and arenas from
        // the room.
        std::size_t const taken = ThreadBytesOn(threadBytes, on);
        std::size_t const room =
            ceiling == kNoCeiling ? ceiling : ceiling - std::min(ceiling, taken);
        BlockPlan plan = PlanBlockOn(look, params, block, most, room, mayStore, on);
        plan.threads = on;
        plan.threadBytes = taken;
        StoreBands const bands;
        if (plan.fits && plan.stored &&
            (plan.bands.rows < bands.rows || plan.bands.columns < bands.columns)) {
            if (!narrowed) narrowed = std::move(plan);
            continue;
        }
        if (plan.fits && !plan.stored && ceiling != kNoCeiling &&
            PlanBlockOn(look, params, block, most, kNoCeiling, mayStore, on).bytes > room) {
            if (!cut) cut = std::move(plan);
            continue;
        }
        if (plan.fits) return plan;
        if (on == threads || plan.bytes + plan.threadBytes < least.bytes + least.threadBytes)
            least = std::move(plan);
    }
    if (narrowed) return *narrowed;
    return cut ? *cut : least;
}

#define VELMO_BLOCK_PLAN(T)                                                                       \
    template std::vector<std::size_t> ActingSteps(FilmLook<T> const&, PixelOrganization const&);  \
    template IntRect WorkingArea(FilmLook<T> const&, RenderParameters<T> const&, IntRect const&); \
    template IntRect WorkingAreaFrom(FilmLook<T> const&, RenderParameters<T> const&,              \
                                     IntRect const&, std::size_t);                                \
    template double PiecesWork(FilmLook<T> const&, RenderParameters<T> const&, BlockPlan const&); \
    template BlockPlan PlanBlock(FilmLook<T> const&, RenderParameters<T> const&, IntRect const&,  \
                                 std::size_t, std::size_t, bool, std::vector<std::size_t> const&);
VELMO_BLOCK_PLAN(unsigned char)
VELMO_BLOCK_PLAN(unsigned short)
VELMO_BLOCK_PLAN(float)
#undef VELMO_BLOCK_PLAN
