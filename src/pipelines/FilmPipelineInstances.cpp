#include "pipelines/BlackAndWhiteRenderPipeline.h"
#include "pipelines/SharedParameters.h"

template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;
template struct SharedParameters<unsigned char>;
template struct SharedParameters<unsigned short>;
template struct SharedParameters<float>;
