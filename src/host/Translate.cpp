#include "host/Translate.h"

#include <algorithm>

bool TurnsUpright(int orientation) {
    return orientation == 3 || orientation == 6 || orientation == 8;
}

IntRect UprightBounds(IntRect const& bounds, int orientation) {
    bool const sideways = orientation == 6 || orientation == 8;
    return sideways ? IntRect(0, 0, bounds.Height(), bounds.Width())
                    : IntRect(0, 0, bounds.Width(), bounds.Height());
}

template <class T>
void Translate(ZkImageBuffer const& source, ZkImageBuffer& target, int orientation) {
    int const w = source.bounds.Width();
    int const h = source.bounds.Height();
    int const channels = source.channels;
    for (int y = 0; y < target.bounds.Height(); ++y) {
        T* out =
            reinterpret_cast<T*>(target.PixelAddress(target.bounds.left, target.bounds.top + y));
        for (int x = 0; x < target.bounds.Width(); ++x, out += channels) {
            int oldX = w - 1 - x;
            int oldY = h - 1 - y;
            if (orientation == 6) {
                oldX = y;
                oldY = h - 1 - x;
            } else if (orientation == 8) {
                oldX = w - 1 - y;
                oldY = x;
            }
            T const* in = reinterpret_cast<T const*>(
                source.PixelAddress(source.bounds.left + oldX, source.bounds.top + oldY));
            std::copy(in, in + channels, out);
        }
    }
}

template void Translate<unsigned char>(ZkImageBuffer const&, ZkImageBuffer&, int);
template void Translate<unsigned short>(ZkImageBuffer const&, ZkImageBuffer&, int);

std::shared_ptr<ZkImageBuffer> TurnedUpright(ZkImageBuffer const& source, int orientation) {
    auto turned = std::make_shared<ZkImageBuffer>(UprightBounds(source.bounds, orientation),
                                                  source.channelBytes, source.channels);
    if (source.channelBytes == 2) {
        Translate<unsigned short>(source, *turned, orientation);
    } else {
        Translate<unsigned char>(source, *turned, orientation);
    }
    return turned;
}
