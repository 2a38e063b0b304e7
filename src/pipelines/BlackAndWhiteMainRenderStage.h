#pragma once

#include "pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "pipelines/FilmMainRenderStage.h"

// The one stage of the Black and White pipeline.
template <class T>
using BlackAndWhiteMainRenderStage = FilmMainRenderStage<T, BlackAndWhiteMainRenderStageTask<T>>;
