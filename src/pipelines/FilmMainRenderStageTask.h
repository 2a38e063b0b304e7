#pragma once

#include "framework/RenderStageTask.h"

// Renders one block of a film render: drives the render's look (made once
// per render, by the first stage or task that asks) over the whole of the
// block's output image, its steps spread over the render's threads (see
// DriveLook), within the room the set-up stage measured for the block where
// there is one. A block given no input, which lies beside the source, it
// leaves as it is.
template <class T>
class FilmMainRenderStageTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Process() override;
};

extern template class FilmMainRenderStageTask<unsigned char>;
extern template class FilmMainRenderStageTask<unsigned short>;
extern template class FilmMainRenderStageTask<float>;
