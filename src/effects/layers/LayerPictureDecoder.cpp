#include "effects/layers/LayerPictureDecoder.h"

#include <atomic>

namespace {

std::atomic<LayerPictureDecoder const*> installed{nullptr};

}  // namespace

void SetLayerPictureDecoder(LayerPictureDecoder const* decoder) {
    installed = decoder;
}

std::optional<LayerPictureShape> LayerPictureShapeOf(QString const& path) {
    LayerPictureDecoder const* decoder = installed;
    if (!decoder || !decoder->shape) return {};
    return decoder->shape(path);
}

bool DecodeLayerPictureRows(QString const& path, int atLeastWidth, int atLeastHeight,
                            LayerPictureRows const& rows) {
    LayerPictureDecoder const* decoder = installed;
    if (!decoder || !decoder->decode) return false;
    return decoder->decode(path, atLeastWidth, atLeastHeight, rows);
}

std::unique_ptr<LayerPictureRowStream> OpenLayerPictureRows(QString const& path, int atLeastWidth,
                                                            int atLeastHeight) {
    LayerPictureDecoder const* decoder = installed;
    if (!decoder || !decoder->rows) return nullptr;
    return decoder->rows(path, atLeastWidth, atLeastHeight);
}
