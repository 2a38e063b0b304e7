#include "pipelines/HostLayerPictureDecoder.h"

#include "effects/layers/LayerPictureDecoder.h"
#include "host/LayerPictureFile.h"

void InstallHostLayerPictureDecoder() {
    static LayerPictureDecoder const host{&ReadLayerPictureShape, &DecodeLayerPicture,
                                          &OpenLayerPictureFileRows};
    SetLayerPictureDecoder(&host);
}
