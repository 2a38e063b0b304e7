#include "pipelines/SharedParameters.h"

template struct SharedParameters<unsigned char>;
template struct SharedParameters<unsigned short>;
template struct SharedParameters<float>;
