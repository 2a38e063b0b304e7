/*
 * Keeps one process-wide decoder and sends each read of a layer picture through it. The program
 * installs it first; a read then fetches it through InstalledLayerPictureDecoder, which throws
 * when none is usable. Only the decoding of rows also turns a scratch file's failure into the
 * failure a render ends with.
 */
#include "effects/layers/LayerPictureDecoder.h"

#include <QtGlobal>
#include <atomic>
#include <stdexcept>

#include "effects/layers/LayerPictureFaultWords.h"
#include "imaging/RenderException.h"
#include "platform/ScratchFile.h"

namespace {

std::atomic<LayerPictureDecoder const*> installed{nullptr};

}  // namespace

void SetLayerPictureDecoder(LayerPictureDecoder const* decoder) {
    installed = decoder;
}

LayerPictureDecoder const& InstalledLayerPictureDecoder() {
    LayerPictureDecoder const* decoder = installed;
    // A decoder without both functions counts as none, so callers may call either pointer
    // unchecked.
    if (!decoder || !decoder->header || !decoder->decode) {
        constexpr char const* kForgotten =
            "No layer picture decoder is installed: the program must install the host's "
            "(InstallHostLayerPictureDecoder) before it reads a layer picture.";
        // A render turns what it throws into a failure without words: the
        // log says what was forgotten.
        qCritical("%s", kForgotten);
        throw std::logic_error(kForgotten);
    }
    return *decoder;
}

LayerPictureHeader LayerPictureHeaderOf(QString const& path) {
    return InstalledLayerPictureDecoder().header(path);
}

bool DecodeLayerPictureRows(QString const& path, int atLeastWidth, int atLeastHeight,
                            LayerPictureRows const& rows) {
    // Other exceptions, and a false result, pass through unchanged.
    try {
        return InstalledLayerPictureDecoder().decode(path, atLeastWidth, atLeastHeight, rows);
    } catch (platform::ScratchFileFailure const& failure) {
        throw RenderFailure(LayerPictureStoreFailedText(failure.folder, failure.reason));
    }
}
