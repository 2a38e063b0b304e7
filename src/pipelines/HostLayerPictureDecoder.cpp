/*
 * Hands the layers the host's functions for reading pictures, together with the limits they keep
 * to.
 */
#include "pipelines/HostLayerPictureDecoder.h"

#include "effects/layers/LayerPictureDecoder.h"
#include "host/LayerPictureFile.h"

void InstallHostLayerPictureDecoder() {
    // Static, because its address is passed on and must stay valid after the return.
    static LayerPictureDecoder const host{
        &ReadLayerPictureHeader,
        &DecodeLayerPicture,
        {kLayerPictureBytesAtMost, kLayerPicturePixelsAtMost, kWholeLayerPicturePixelsAtMost,
         kLayerPictureSideAtMost, kLayerPictureScansAtMost, kLayerPictureColoursAtMost}};
    SetLayerPictureDecoder(&host);
}
