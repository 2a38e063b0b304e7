// Any bytes given to the layer picture readers, as a file, read alike through
// every road a render may take them by (LayerPictureRoadsDisagree): the
// header reader, the JPEG, PNG and Qt row readers, what a decoder keeps
// aside, the scaler of rows as they come and the store of a render.
#include <QCoreApplication>
#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "NamelessInput.h"
#include "pipelines/HostLayerPictureDecoder.h"
#include "support/LayerPictureRoads.h"

namespace {

// Pictures of more pixels are read by their header alone. The readers'
// faults are reached by small pictures as well, many more of them a second:
// a mutated header claims a large picture often, and every road would decode
// and scale it whole under the sanitizers.
constexpr qint64 kPixelsRead = qint64{1} << 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "layer_picture_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication const application(argc, argv);
    static NamelessInput input = [] {
        InstallHostLayerPictureDecoder();
        return NamelessInput(name);
    }();
    input.Hold(data, size);
    try {
        // What a road keeps aside lies in nameless files in the temporary
        // folder itself, which is there already: the target makes no folder
        // it would have to remove.
        std::string const disagreement =
            velmo::test::LayerPictureRoadsDisagree(input.Path(), QDir::tempPath(), kPixelsRead);
        if (!disagreement.empty()) {
            std::fprintf(stderr, "layer picture roads disagree: %s\n", disagreement.c_str());
            std::abort();
        }
    } catch (std::bad_alloc const&) {
    }
    return 0;
}
