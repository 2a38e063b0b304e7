// Large copies between the render's parallel steps, made in bands on the
// thread pool.
#include <gtest/gtest.h>

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "imaging/CopyInBands.h"
#include "imaging/Executor.h"
#include "imaging/ImageTestSupport.h"
#include "support/PoolThreads.h"

namespace {

using namespace imaging_test;

TEST(CopyInBands, CopiesWhatCopyFromCopiesForLargeAndSmallRectangles) {
    velmo::test::PoolThreads const pool(8);
    // About 2.5 MB at 8 bits and 3 MB at 16 bits: three bands; a sliver: one.
    IntRect const source(-5, 3, 1405, 603);
    Image<unsigned char> const bytes = PatternImage<unsigned char>(Rgb(), source);
    Image<unsigned short> const words =
        PatternImage<unsigned short>(Rgb(), IntRect(-5, 3, 995, 503));
    for (IntRect const rect : {IntRect(-10, 0, 3000, 1000), IntRect(100, 50, 1300, 590),
                               IntRect(7, 8, 30, 9), IntRect(0, 0, 0, 0)}) {
        SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top);
        IntRect const target(0, 0, 1500, 610);
        Image<unsigned char> expected = ConstantImage<unsigned char>(Rgb(), target, 9);
        Image<unsigned char> actual = ConstantImage<unsigned char>(Rgb(), target, 9);
        expected.buffer.CopyFrom(rect, bytes.buffer);
        CopyInBands(actual.buffer, rect, bytes.buffer);
        EXPECT_EQ(Samples(actual), Samples(expected));

        Image<unsigned short> expected16 = ConstantImage<unsigned short>(Rgb(), target, 9);
        Image<unsigned short> actual16 = ConstantImage<unsigned short>(Rgb(), target, 9);
        expected16.buffer.CopyFrom(rect, words.buffer);
        CopyInBands(actual16.buffer, rect, words.buffer);
        EXPECT_EQ(Samples(actual16), Samples(expected16));
    }
}

// Holds a pool thread until released; reads nothing but atomics, so the
// pool's hand-over needs no synchronisation the thread sanitizer must see.
std::atomic<bool> released{false};

class Blocker : public QRunnable {
public:
    Blocker() { setAutoDelete(false); }
    void run() override {
        while (!released.load()) QThread::msleep(1);
    }
};

TEST(CopyInBands, FinishesOnTheCallingThreadWhenThePoolIsBusy) {
    IntRect const bounds(0, 0, 1200, 600);
    Image<unsigned char> const source = PatternImage<unsigned char>(Rgb(), bounds);
    Image<unsigned char> copy = ConstantImage<unsigned char>(Rgb(), bounds, 0);
    Blocker first, second;
    {
        velmo::test::PoolThreads const threads(2);
        Executor::Pool().start(&first);
        Executor::Pool().start(&second);
        CopyInBands(copy.buffer, bounds, source.buffer);
        released = true;
    }
    EXPECT_EQ(Samples(copy), Samples(source));
}

}  // namespace
