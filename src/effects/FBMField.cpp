#include "effects/FBMField.h"

template <class T>
FBMField<T>::FBMField(Vector2<T> cellSize, T amplitude, int seed, T downscale, bool tiling,
                      Vector2<int> period, bool quintic, T persistence, int requestedOctaves)
    : NoiseField<T>(cellSize, amplitude, seed, downscale, tiling, period, quintic),
      octaves(persistence, requestedOctaves) {}

template class FBMField<float>;
