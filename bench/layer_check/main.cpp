// Runs the full check of layer pictures on the files named, side by side on
// the executor's threads as the box before a batch runs it, and prints each
// file's fault, then the wall and processor seconds and the process's peak
// memory. bench/layer_check.sh compares one picture with eight.
//   layer_check <picture>...
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "pipelines/HostLayerPictureDecoder.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: layer_check <picture>...\n");
        return 2;
    }
    InstallHostLayerPictureDecoder();
    std::vector<NamedLayerPicture> pictures;
    for (int i = 1; i < argc; ++i) {
        QString const path = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        AllowChosenLayerPicture(path);
        pictures.push_back({QString(), path});
    }
    QElapsedTimer wall;
    wall.start();
    std::vector<LayerPictureFault> const faults = LayerPictureFullFaults(pictures);
    double const seconds = wall.nsecsElapsed() / 1e9;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        std::printf("%s: %d\n", qPrintable(pictures[i].fileName), int(faults[i]));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double const processor = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%zu pictures in %.2f s wall, %.2f s processor, peak memory %.1f MB\n",
                faults.size(), seconds, processor, usage.ru_maxrss / 1024.0);
    bool const clean = std::all_of(faults.begin(), faults.end(), [](LayerPictureFault fault) {
        return fault == LayerPictureFault::kNone;
    });
    return clean ? 0 : 1;
}
