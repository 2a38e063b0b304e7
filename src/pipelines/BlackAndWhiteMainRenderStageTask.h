#pragma once

#include "framework/RenderStageTask.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "pipelines/FilmLook.h"

// Renders one block for the Black and White look: a one-channel float gray
// image over the block plus the stage's margin runs the look's operations,
// is toned with two inks into the block, and the block then gets dust and
// scratches and the selection. The steps that work pixel by pixel before the
// blurs run in one pass on bands of rows in parallel, those after them in
// another; the blurs run once over the whole image, parallel inside. Without
// blurs, one pass does all, each band on a gray image of its own rows. The
// operations are made once per render, by the first stage or task that asks.
template <class T>
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;

    // The threads the task's steps may use.
    int threads = 1;
};

extern template class BlackAndWhiteMainRenderStageTask<unsigned char>;
extern template class BlackAndWhiteMainRenderStageTask<unsigned short>;
extern template class BlackAndWhiteMainRenderStageTask<float>;
