#include <immintrin.h>

#include "imaging/RecursiveLines.h"
#include "imaging/RecursiveLinesKernel.h"

namespace {

struct Avx2Doubles {
    using V = __m256d;
    static constexpr int kWidth = 4;
    static V Set(double v) { return _mm256_set1_pd(v); }
    static V Load(double const* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
};

}  // namespace

template <int Lanes>
void ForwardAvx2(double* line, LineGroup const& lines, int margin, bool extendEdges,
                 RecursiveCoefficients const& c) {
    RecursiveLinesKernel<Avx2Doubles, Lanes>::Forward(line, lines, margin, extendEdges, c);
}

template <int Lanes>
void BackwardAvx2(double* line, LineGroup const& lines, int margin, int lanesDone,
                  RecursiveCoefficients const& c) {
    RecursiveLinesKernel<Avx2Doubles, Lanes>::Backward(line, lines, margin, lanesDone, c);
}

template void ForwardAvx2<kRowLanes>(double*, LineGroup const&, int, bool,
                                     RecursiveCoefficients const&);
template void ForwardAvx2<kColumnLanes>(double*, LineGroup const&, int, bool,
                                        RecursiveCoefficients const&);
template void BackwardAvx2<kRowLanes>(double*, LineGroup const&, int, int,
                                      RecursiveCoefficients const&);
template void BackwardAvx2<kColumnLanes>(double*, LineGroup const&, int, int,
                                         RecursiveCoefficients const&);
