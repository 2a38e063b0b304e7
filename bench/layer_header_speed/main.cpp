// Reads the header of the layer picture named, as a render does before it
// decodes one (ReadLayerPictureHeader, which reads its orientation too),
// then its orientation alone (LayerPictureOrientation, as a decode reads it
// again), and prints what they tell with the processor seconds each took and
// the process's peak memory. One file a run, so that the peak is its own.
// bench/layer_header_speed.sh runs it on files built to be walked slowly.
//   layer_header_speed <picture>
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdio>
#include <ctime>

#include "host/LayerPictureFile.h"
#include "host/LayerPictureOrientation.h"
#include "platform/RegularFile.h"

namespace {

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

char const* VerdictText(LayerPictureHeader::Verdict verdict) {
    switch (verdict) {
        case LayerPictureHeader::Verdict::kPicture:
            return "picture";
        case LayerPictureHeader::Verdict::kTooLarge:
            return "too-large";
        case LayerPictureHeader::Verdict::kNoPicture:
            break;
    }
    return "no-picture";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: layer_header_speed <picture>\n");
        return 2;
    }
    QString const path = QString::fromLocal8Bit(argv[1]);
    double const start = ProcessorSeconds();
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    double const headerDone = ProcessorSeconds();
    int const orientation = LayerPictureOrientation(platform::RegularFile(path));
    double const done = ProcessorSeconds();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%s %dx%d orientation %d | header %.3f s, orientation alone %.3f s processor, "
        "peak memory %.1f MB\n",
        VerdictText(header.verdict), header.shape.width, header.shape.height, orientation,
        headerDone - start, done - headerDone, usage.ru_maxrss / 1024.0);
    return 0;
}
