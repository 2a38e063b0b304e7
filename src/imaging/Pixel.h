#pragma once

#include <algorithm>

#include "imaging/PixelOrganization.h"

// One pixel: either its own samples (at most six) or a view of a pixel inside
// an image, as an iterator's current pixel.
template <class T>
class Pixel {
public:
    static constexpr int kMaxSamples = 6;

    PixelOrganization organization;
    T store[kMaxSamples]{};
    T* values;

    explicit Pixel(PixelOrganization const& layout) : organization(layout), values(store) {}
    Pixel(Pixel const& other) : organization(other.organization) {
        std::copy(other.store, other.store + kMaxSamples, store);
        values = other.values == other.store ? store : other.values;
    }
    Pixel& operator=(Pixel const& other) {
        organization = other.organization;
        std::copy(other.store, other.store + kMaxSamples, store);
        values = other.values == other.store ? store : other.values;
        return *this;
    }

    T& Color(int k) const { return values[organization.ColorIndex(k)]; }
    T& Alpha() const { return values[organization.AlphaIndex()]; }

    // This pixel becomes top laid over bottom (straight alpha); top carries
    // alpha. Only Pixel<unsigned char> has it (imaging/ImageCompositing.cpp).
    void CompositeFramebuffer(Pixel const& top, Pixel const& bottom);
};

template <>
void Pixel<unsigned char>::CompositeFramebuffer(Pixel const& top, Pixel const& bottom);
