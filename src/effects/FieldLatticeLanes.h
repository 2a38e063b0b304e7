#pragma once

// FieldLattice.h's floor and fades lane by lane, for kernels written for a
// lane set of SimdLanes.h: every lane gets the bits of the scalar form.

// FloorToInt: truncate, then one less (the mask is -1) where that rose.
template <class L>
inline typename L::Int FloorToIntLanes(typename L::Float v) {
    auto const truncated = L::Truncate(v);
    return L::AddInt(truncated, L::AsInt(L::Less(v, L::ToFloat(truncated))));
}

template <class L>
inline typename L::Float CubicFadeLanes(typename L::Float t) {
    return L::Mul(L::Mul(t, t), L::Sub(L::Set(3.0f), L::Mul(L::Set(2.0f), t)));
}

template <class L>
inline typename L::Float QuinticFadeLanes(typename L::Float t) {
    auto const poly = L::Add(L::Add(L::Mul(L::Mul(L::Set(6.0f), t), t), L::Mul(L::Set(-15.0f), t)),
                             L::Set(10.0f));
    return L::Mul(poly, L::Mul(L::Mul(t, t), t));
}
