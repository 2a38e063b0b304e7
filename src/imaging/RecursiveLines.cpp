#include "imaging/RecursiveLines.h"

#include <emmintrin.h>

#include "imaging/RecursiveLinesKernel.h"

namespace {

struct Sse2Doubles {
    using V = __m128d;
    static constexpr int kWidth = 2;
    static V Set(double v) { return _mm_set1_pd(v); }
    static V Load(double const* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
};

}  // namespace

template <int Lanes>
LineFilter<Lanes>::LineFilter(int maxLength, int margin, RecursiveCoefficients const& c,
                              bool extendEdges, bool avx2)
    : margin(margin),
      c(c),
      extendEdges(extendEdges),
      avx2(avx2),
      line(new double[static_cast<std::size_t>(maxLength + margin) * Lanes]) {}

template <int Lanes>
void LineFilter<Lanes>::Forward(LineGroup const& lines) {
    if (avx2) {
        ForwardAvx2<Lanes>(line.get(), lines, margin, extendEdges, c);
    } else {
        RecursiveLinesKernel<Sse2Doubles, Lanes>::Forward(line.get(), lines, margin, extendEdges,
                                                          c);
    }
}

template <int Lanes>
void LineFilter<Lanes>::Backward(LineGroup const& lines, int lanesDone) {
    if (avx2) {
        BackwardAvx2<Lanes>(line.get(), lines, margin, lanesDone, c);
    } else {
        RecursiveLinesKernel<Sse2Doubles, Lanes>::Backward(line.get(), lines, margin, lanesDone, c);
    }
}

template class LineFilter<kRowLanes>;
template class LineFilter<kColumnLanes>;
