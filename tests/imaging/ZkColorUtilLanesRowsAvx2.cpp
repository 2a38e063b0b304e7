/*
 * Instantiates the row templates with Avx2Lanes behind plain functions, so callers need not
 * include the AVX2 lanes.
 */
#include "ZkColorUtilLanesRows.h"
#include "imaging/SimdLanesAvx2.h"

void RGBtoHSBRowAvx2(float const* const* in, float* const* out, int count) {
    RGBtoHSBRow<Avx2Lanes>(in, out, count);
}

void HSBtoRGBRowAvx2(float const* const* in, float* const* out, int count) {
    HSBtoRGBRow<Avx2Lanes>(in, out, count);
}
