// Writes what a layer draws of a JPEG at a size, as PNGs into a folder:
// whole.png, the picture decoded at its own size; scaled.png, that picture
// scaled onto the size (sinc, as layers scale); reduced.png, the picture
// decoded reduced by the decoder's eighths to the smallest no smaller than
// the size, then scaled onto it. bench/jpeg_reduction.sh compares the two
// scaled pictures with an independent one.
//   jpeg_reduction <picture.jpg> <width> <height> <folder>
#include <QCoreApplication>
#include <QImage>
#include <climits>
#include <cstdio>
#include <optional>

#include "host/LayerPictureFile.h"
#include "imaging/ScaleImage.h"

namespace {

Image<unsigned char> Scaled(Image<unsigned char> const& picture, int width, int height) {
    IntRect const destination(0, 0, width, height);
    Image<unsigned char> scaled(picture.organization, destination);
    ZkImageUtils::ScaleImage(scaled, picture, picture.Bounds(), destination,
                             ZkImageUtils::kInterpolateSinc);
    return scaled;
}

bool Save(Image<unsigned char> const& picture, QString const& path) {
    IntRect const bounds = picture.Bounds();
    QImage image(bounds.Width(), bounds.Height(), QImage::Format_RGB888);
    for (int y = 0; y < bounds.Height(); ++y) {
        std::copy_n(picture.At(0, y), bounds.Width() * 3, image.scanLine(y));
    }
    return image.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: jpeg_reduction <picture.jpg> <width> <height> <folder>\n");
        return 2;
    }
    QString const path = QString::fromLocal8Bit(argv[1]);
    int const width = QString(argv[2]).toInt();
    int const height = QString(argv[3]).toInt();
    QString const folder = QString::fromLocal8Bit(argv[4]);
    std::optional<Image<unsigned char>> const whole =
        DecodeLayerPictureImage(path, INT_MAX, INT_MAX);
    std::optional<Image<unsigned char>> const reduced =
        DecodeLayerPictureImage(path, width, height);
    if (!whole || !reduced || whole->organization.totalChannels != 3) {
        std::fprintf(stderr, "jpeg_reduction: %s is no colour JPEG\n", argv[1]);
        return 1;
    }
    bool const saved = Save(*whole, folder + "/whole.png") &&
                       Save(Scaled(*whole, width, height), folder + "/scaled.png") &&
                       Save(Scaled(*reduced, width, height), folder + "/reduced.png");
    std::printf("%d %d\n", reduced->Bounds().Width(), reduced->Bounds().Height());
    return saved ? 0 : 1;
}
