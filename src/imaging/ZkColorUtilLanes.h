#pragma once

#include <bit>
#include <cstdint>

#include "imaging/SimdLanes.h"

// The inline hue conversions of ZkColorUtil for a vector of float pixels, one
// per lane, branch-free: every lane holds exactly the bits the scalar form
// gives that pixel, so the film grain may take either. L is one of the lane
// sets of SimdLanes.h.
namespace ZkColorUtil {

namespace lanes {

// The scalar forms compare with 1e-7 in double. No float lies between these
// two and 1e-7, so x > kNotAbove and x < kAbove are the same tests on a float.
constexpr float kNearest = static_cast<float>(1e-7);
constexpr float kNotAbove = static_cast<double>(kNearest) > 1e-7
                                ? std::bit_cast<float>(std::bit_cast<std::uint32_t>(kNearest) - 1u)
                                : kNearest;
constexpr float kAbove = std::bit_cast<float>(std::bit_cast<std::uint32_t>(kNotAbove) + 1u);
static_assert(static_cast<double>(kNotAbove) <= 1e-7 && static_cast<double>(kAbove) > 1e-7);

}  // namespace lanes

// RGBtoHSB: max and min pick as std::max and std::min over {r, g, b} do, also
// for NaN and signed zeros.
template <class L, class V = typename L::Float>
inline void RGBtoHSB(V r, V g, V b, V& h, V& s, V& v) {
    V const max = L::Max(b, L::Max(g, r));
    V const min = L::Min(b, L::Min(g, r));
    V const delta = L::Sub(max, min);
    v = max;
    s = L::And(L::Greater(max, L::Set(lanes::kNotAbove)), L::Div(delta, max));
    V const redIsMax = L::Equal(r, max);
    V const greenIsMax = L::Equal(g, max);
    V const spread =
        L::Div(Select<L>(redIsMax, L::Sub(g, b), Select<L>(greenIsMax, L::Sub(b, r), L::Sub(r, g))),
               delta);
    // The red sector adds nothing, not even 0, which would turn -0 into +0.
    V hue = Select<L>(redIsMax, spread,
                      L::Add(spread, Select<L>(greenIsMax, L::Set(2.0f), L::Set(4.0f))));
    hue = L::Div(hue, L::Set(6.0f));
    hue = Select<L>(L::Less(hue, L::Zero()), L::Add(hue, L::Set(1.0f)), hue);
    h = L::AndNot(L::Less(delta, L::Set(lanes::kAbove)), hue);
}

// HSBtoRGB: the sector is taken from the hue times 6 in double, as the scalar
// form takes it; lanes it leaves unwritten keep r, g and b as they were.
template <class L, class V = typename L::Float>
inline void HSBtoRGB(V h, V s, V v, V& r, V& g, V& b) {
    V const one = L::Set(1.0f);
    V const isOne = L::Equal(h, one);
    typename L::Int sector;
    V inRange;
    L::Sixths(h, sector, inRange);
    V const valid = L::Or(isOne, inRange);
    sector = L::AndNotInt(L::AsInt(isOne), sector);
    V const f = L::AndNot(isOne, L::Sub(L::Mul(L::Set(6.0f), h), L::ToFloat(sector)));
    V const p = L::Mul(L::Sub(one, s), v);
    V const q = L::Mul(L::Sub(one, L::Mul(f, s)), v);
    V const t = L::Mul(L::Sub(one, L::Mul(s, L::Sub(one, f))), v);
    auto is = [&](int k) { return L::EqualInt(sector, L::SetInt(k)); };
    V const s0 = is(0), s1 = is(1), s2 = is(2), s3 = is(3), s4 = is(4), s5 = is(5);
    // Sectors 0..5 give (v t p) (q v p) (p v t) (p q v) (t p v) (v p q).
    auto pick = [](V m1, V x1, V m2, V x2, V m3, V x3, V m4, V x4) {
        return L::Or(L::Or(L::And(m1, x1), L::And(m2, x2)), L::Or(L::And(m3, x3), L::And(m4, x4)));
    };
    V const red = pick(L::Or(s0, s5), v, s1, q, L::Or(s2, s3), p, s4, t);
    V const green = pick(s0, t, L::Or(s1, s2), v, s3, q, L::Or(s4, s5), p);
    V const blue = pick(L::Or(s0, s1), p, s2, t, L::Or(s3, s4), v, s5, q);
    r = Select<L>(valid, red, r);
    g = Select<L>(valid, green, g);
    b = Select<L>(valid, blue, b);
}

}  // namespace ZkColorUtil
