#pragma once

#include <optional>

#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/BlackAndWhiteLook.h"

// Renders one block for the Black and White look: a one-channel float gray
// image over the block plus the stage's margin runs the look's operations,
// is toned with two inks into the block, and the block then gets dust and
// scratches and the selection. The steps that work pixel by pixel before the
// blurs run in one pass on bands of rows in parallel, those after them in
// another; the blurs run once over the whole image, parallel inside. Without
// blurs, one pass does all, each band on a gray image of its own rows. The
// operations are made once per render, by the first task that asks.
template <class T>
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

    // Each of these applies one operation of the look, prepared from params
    // for the one call.

    // The gray of every pixel of work from the block's input: the channel
    // mix (BWcm) with the colour contrast (IRco) darkening saturated blues
    // and lightening yellows and greens, clamped to 0..1. A gray source
    // passes as it is.
    void ConvertToGray(RenderParameters<T>* params, ProgressRange& range, Image<float>& work);
    // The master tone curve, push processing (BWpu) added to its contrast.
    void ApplyCurve(RenderParameters<T>* params, ProgressRange& range, Image<float>& work);
    // Seeded fractal grain, strongest in the tone band its strengths favour.
    void ApplyGrain(RenderParameters<T>* params, ProgressRange& range, Image<float>& work);
    // The gray toned by the two inks (BW1*, BW2*), blended into the tile at
    // the output intensity. Tile pixels outside work keep their values.
    void ApplyInkColor(RenderParameters<T>* params, ProgressRange& range, Image<float> const& work,
                       Image<T>& tile);

    // The threads the task's steps may use.
    int threads = 1;

private:
    // This render's look, made by the first task that asks; a task rendering
    // without a context makes its own.
    BlackAndWhiteLook<T> const& Look();

    std::optional<BlackAndWhiteLook<T>> ownLook;
};

extern template class BlackAndWhiteMainRenderStageTask<unsigned char>;
extern template class BlackAndWhiteMainRenderStageTask<unsigned short>;
extern template class BlackAndWhiteMainRenderStageTask<float>;
