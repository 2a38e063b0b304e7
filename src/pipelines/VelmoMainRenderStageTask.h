#pragma once

#include "pipelines/ColorFilmMainRenderStageTask.h"

// Renders one block for the Velmo look: the Color Film effects,
// switched in three groups by the Film, Lens and Frame gates (CBfi, CBln,
// CBfr), with grain applied before the picture is resized and framed.
template <class T>
class VelmoMainRenderStageTask : public ColorFilmMainRenderStageTask<T> {
public:
    using ColorFilmMainRenderStageTask<T>::ColorFilmMainRenderStageTask;

protected:
    ColorFilmLook MakeLook() override;
};

extern template class VelmoMainRenderStageTask<unsigned char>;
extern template class VelmoMainRenderStageTask<unsigned short>;
extern template class VelmoMainRenderStageTask<float>;
