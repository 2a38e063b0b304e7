#include "pipelines/BlockPlan.h"

#include <algorithm>

#include "pipelines/FilmWorkingImage.h"

namespace {

// Pieces are not cut below this side.
constexpr int kPieceSideAtLeast = 128;

using Steps = std::vector<std::size_t>::const_iterator;

// The larger of what the steps of [first, end) hold beside their image.
FilmOperation::Memory HeldBeside(std::vector<FilmStep> const& steps, Steps first, Steps end) {
    FilmOperation::Memory held;
    std::for_each(first, end, [&](std::size_t a) {
        FilmOperation::Memory const m = steps[a].operation->WorkingMemory();
        held.imageCopies = std::max(held.imageCopies, m.imageCopies);
        held.regionCopies = std::max(held.regionCopies, m.regionCopies);
    });
    return held;
}

// Halves of the longer side of each piece until every piece's images take
// at most `most` bytes.
template <class Bytes>
void CutByMemory(std::vector<IntRect>& pieces, std::size_t most, Bytes const& bytes) {
    for (std::size_t i = 0; i < pieces.size();) {
        IntRect const piece = pieces[i];
        bool const wide = piece.Width() >= piece.Height();
        int const side = wide ? piece.Width() : piece.Height();
        if (side < 2 * kPieceSideAtLeast || bytes(piece) <= most) {
            ++i;
            continue;
        }
        int const middle = (wide ? piece.left : piece.top) + side / 2;
        IntRect first = piece, second = piece;
        if (wide) {
            first.right = second.left = middle;
        } else {
            first.bottom = second.top = middle;
        }
        pieces[i] = first;
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    }
}

std::size_t Floats(IntRect const& rect) {
    return static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height()) *
           sizeof(float);
}

}  // namespace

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

std::size_t WorkingBytesAtMost(IntRect const& layer) {
    return std::max(
        kWorkingBytesAtLeast,
        static_cast<std::size_t>(kWorkingBytesPerLayerPixel * static_cast<double>(layer.Width()) *
                                 static_cast<double>(layer.Height())));
}

template <class T>
BlockPlan PlanBlock(FilmLook<T> const& look, RenderParameters<T> const& params,
                    IntRect const& block, std::size_t most) {
    std::vector<FilmStep> const& steps = look.steps;
    PixelOrganization const layout = look.working->Layout(params.input->organization);
    std::vector<std::size_t> const acting = ActingSteps(look, layout);
    auto const neighbours = [&](std::size_t a) { return steps[a].operation->ReadsNeighbours(); };
    auto const first = std::find_if(acting.begin(), acting.end(), neighbours);
    // Steps that work pixel by pixel hold only a few rows at a time.
    if (first == acting.end()) return {.pieces = {block}};
    auto const end = std::find_if(acting.rbegin(), acting.rend(), neighbours).base();
    auto const byChannel = [&](std::size_t a) { return steps[a].operation->WorksByChannel(); };
    // Alpha weighs the colours: an image with it is held whole, and so is
    // one whose blend reads every channel of a pixel at once (the gray
    // toned by inks, one channel already).
    bool const channelForm =
        !layout.hasAlpha && look.working->BlendsByChannel() && std::all_of(first, end, byChannel);
    auto const blur = [&](std::size_t a) {
        return neighbours(a) && !steps[a].operation->Resizes();
    };
    bool const onlyBlurs = std::all_of(first, end, blur);
    bool const blurs = std::any_of(first, end, blur);
    std::size_t const channels = static_cast<std::size_t>(std::max(1, layout.totalChannels));
    // The block's alpha is never blended from a working image: it is held
    // with the colours.
    bool const tailChannelForm = !layout.hasAlpha && std::all_of(end, acting.cend(), byChannel);
    FilmOperation::Memory const held = HeldBeside(steps, first, end);
    // What a piece's working images take at most: the working image and what
    // the steps hold beside it (a blur's scratch as large, sharpening's); or,
    // a channel at a time, the channel, what the steps hold beside a channel
    // and, unless each channel is finished in turn, the piece's pixels. The
    // resize scales the piece's pixels apart before it writes them.
    auto const bytes = [&](IntRect const& piece, bool byChannel) {
        std::size_t const area = Floats(WorkingArea(look, params, piece));
        std::size_t const pixels = Floats(piece);
        std::size_t const scratch = static_cast<std::size_t>(held.imageCopies);
        std::size_t const scaled =
            static_cast<std::size_t>(held.regionCopies) * (byChannel ? 1 : channels) * pixels;
        std::size_t const kept = byChannel && tailChannelForm ? 0 : channels * pixels;
        return scaled + (byChannel ? (1 + scratch) * area + kept : (1 + scratch) * channels * area);
    };
    // Blurs alone are worked a channel at a time wherever they can; with the
    // resize or a clamp among them only where the whole image would not fit.
    // A resize alone is cut in pieces instead, which cost it next to nothing
    // where working out the steps before it for every channel would.
    BlockPlan plan{
        .pieces = {block},
        .readsNeighbours = true,
        .channelsToSaveMemory = channelForm && blurs && !onlyBlurs && bytes(block, false) > most};
    plan.byChannel = channelForm && (onlyBlurs || plan.channelsToSaveMemory);
    plan.finishedByChannel = plan.byChannel && tailChannelForm;
    CutByMemory(plan.pieces, most,
                [&](IntRect const& piece) { return bytes(piece, plan.byChannel); });
    return plan;
}

#define VELMO_BLOCK_PLAN(T)                                                                       \
    template std::vector<std::size_t> ActingSteps(FilmLook<T> const&, PixelOrganization const&);  \
    template IntRect WorkingArea(FilmLook<T> const&, RenderParameters<T> const&, IntRect const&); \
    template BlockPlan PlanBlock(FilmLook<T> const&, RenderParameters<T> const&, IntRect const&,  \
                                 std::size_t);
VELMO_BLOCK_PLAN(unsigned char)
VELMO_BLOCK_PLAN(unsigned short)
VELMO_BLOCK_PLAN(float)
#undef VELMO_BLOCK_PLAN
