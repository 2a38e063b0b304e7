// Layer pictures: any kind a layer reads, as 8-bit gray or RGB images.
#include <climits>
#include <optional>

#include "host/ImageIO.h"
#include "host/LayerPictureFile.h"

int ImageIO::ReadByteImage(std::shared_ptr<Image<unsigned char>>& out, QString const& path) {
    std::optional<Image<unsigned char>> picture = DecodeLayerPictureImage(path, INT_MAX, INT_MAX);
    if (!picture) return -1;
    out = std::make_shared<Image<unsigned char>>(EveryPixelGray(*picture) ? GrayOf(*picture)
                                                                          : std::move(*picture));
    return 0;
}
