#pragma once

#include "pipelines/ColorFilmMainRenderStageTask.h"
#include "pipelines/FilmMainRenderStage.h"

// The main stage of the Color Film and Velmo pipelines.
template <class T>
using ColorFilmMainRenderStage = FilmMainRenderStage<T, ColorFilmMainRenderStageTask<T>>;
