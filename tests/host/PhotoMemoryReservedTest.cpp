// A photo's reading holds the room its pixels take in the process's ledger
// while it decodes them: a render that measures its room meanwhile counts
// them as another's reservation, and never plans on the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/MemoryLedger.h"

namespace velmo::test {
namespace {

using PhotoMemoryReserved = PhotoFileTest;

TEST_F(PhotoMemoryReserved, ARenderMeasuringWhileAPhotoDecodesCountsIt) {
    JpegSpec spec;
    spec.width = 4000;
    spec.height = 3000;
    spec.quadrants = true;
    QString const path = Put(QStringLiteral("photo.jpg"), MakeJpeg(spec));
    std::size_t const pixels = host_mapped_length(std::size_t{4000} * 3 * 3000);
    // A render measuring again and again, as long as the photo is read: the
    // most it found the others held.
    std::atomic<bool> reading{true};
    std::atomic<std::size_t> most{0};
    std::thread render([&] {
        int const owner = 0;
        while (reading) {
            {
                MemoryLedger::Turn const turn(MemoryLedger::OfTheProcess(), &owner);
                most = std::max(most.load(), turn.Others());
            }
            std::this_thread::yield();
        }
    });
    // Read again until the render measured while one reading decoded: a
    // render scheduled only between readings would see nothing held.
    for (int read = 0; read < 50 && most < pixels; ++read) {
        ImageIO reader;
        reader.ReadImage(path);
    }
    reading = false;
    render.join();
    EXPECT_GE(most, pixels);
    EXPECT_EQ(MemoryLedger::OfTheProcess().Reserved(), 0u);
}

}  // namespace
}  // namespace velmo::test
