#pragma once

#include <QString>
#include <memory>

#include "framework/FilterParameters.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"

// One photo in the host's queue. A value: a copy copies the path and the
// parameter set and shares the images. The host fills the path, parameters,
// layout and seed when the photo is added; the dialogs keep their thumbnail
// data in the rest.
struct ImageInQueue {
    QString path;
    FilterParametersMap parameters;
    std::shared_ptr<Image<unsigned char>> thumbnailImage;
    std::shared_ptr<SingleChannelImage<unsigned char>> thumbnailMask;
    std::shared_ptr<SingleChannelImage<unsigned char>> selectionMask;
    double thumbnailScale = 0.0;
    // Unknown until a dialog fills it.
    PixelOrganization organization{kColorSpaceAny, 0, false, 1, 1};
    IntRect layerArea;
    IntRect selectionArea;
    IntRect documentArea;
    int randomSeed = 0;
};
