#include "pipelines/SharedParameters.h"
#include "pipelines/VelmoRenderPipeline.h"

template struct SharedParameters<unsigned char>;
template struct SharedParameters<unsigned short>;
template struct SharedParameters<float>;
template class VelmoRenderPipeline<unsigned char>;
template class VelmoRenderPipeline<unsigned short>;
template class VelmoRenderPipeline<float>;
