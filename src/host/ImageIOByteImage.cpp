// Layer pictures: any format Qt reads, as 8-bit gray or RGB images.
#include <climits>
#include <optional>

#include "host/ImageIO.h"
#include "host/LayerPictureFile.h"

int ImageIO::ReadByteImage(std::shared_ptr<Image<unsigned char>>& out, QString const& path) {
    std::optional<Image<unsigned char>> picture;
    int y = 0;
    bool const decoded = DecodeLayerPicture(
        path, INT_MAX, INT_MAX,
        {[&](int width, int height, PixelOrganization const& layout) {
             picture.emplace(layout, IntRect(0, 0, width, height));
         },
         [&](unsigned char const* row) {
             std::copy_n(row, picture->Bounds().Width() * picture->pixelStep, picture->At(0, y++));
         }});
    if (!decoded || !picture) return -1;
    out = std::make_shared<Image<unsigned char>>(EveryPixelGray(*picture) ? GrayOf(*picture)
                                                                          : std::move(*picture));
    return 0;
}
