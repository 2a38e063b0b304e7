// The steps of a batch thumbnail on their own: fitting a photo of either depth,
// the reuse rule, the placeholder's layout, and the renders off the window's
// thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

#include "dialog/BatchThumbnails.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/budget/ProcessMemory.h"
#include "support/AddressSpaceMapped.h"
#include "support/WaitUntil.h"

namespace {

PixelOrganization const kRgb(kColorSpaceRGB, 3, false);

TEST(BatchThumbnails, PhotosOfBothDepthsBecomeEightBitCopies) {
    ZkImageBuffer wide(IntRect(0, 0, 400, 300), 2, 3);
    for (int y = 0; y < 300; ++y) {
        unsigned short* row = reinterpret_cast<unsigned short*>(wide.PixelAddress(0, y));
        for (int x = 0; x < 400 * 3; ++x) row[x] = 32768;
    }
    BatchThumbnails::ScaledCopy const copy = BatchThumbnails::MakeScaledCopy(wide, kRgb, 100);
    ASSERT_EQ(copy.outcome, BatchThumbnails::ScaledCopy::Outcome::kDone);
    EXPECT_EQ(copy.image->buffer.channelBytes, 1);
    EXPECT_EQ(copy.image->Bounds(), IntRect(0, 0, 90, 68));
    EXPECT_DOUBLE_EQ(copy.scale, 0.225);
    EXPECT_EQ(copy.photoBounds, IntRect(0, 0, 400, 300));
    EXPECT_EQ(copy.image->At(45, 34)[1], 255);

    ZkImageBuffer narrow(IntRect(0, 0, 300, 400), 1, 3);
    for (int y = 0; y < 400; ++y) std::fill_n(narrow.PixelAddress(0, y), 300 * 3, 77);
    BatchThumbnails::ScaledCopy const tall = BatchThumbnails::MakeScaledCopy(narrow, kRgb, 100);
    ASSERT_EQ(tall.outcome, BatchThumbnails::ScaledCopy::Outcome::kDone);
    EXPECT_EQ(tall.image->Bounds(), IntRect(0, 0, 68, 90));
    EXPECT_EQ(tall.image->At(30, 40)[0], 77);

    // Any other depth gives no copy.
    ZkImageBuffer floats(IntRect(0, 0, 10, 10), 4, 3);
    EXPECT_EQ(BatchThumbnails::MakeScaledCopy(floats, kRgb, 100).outcome,
              BatchThumbnails::ScaledCopy::Outcome::kUnreadable);
    EXPECT_EQ(
        BatchThumbnails::ReadScaledCopy(QStringLiteral("/nonexistent/photo.jpg"), 100).outcome,
        BatchThumbnails::ScaledCopy::Outcome::kUnreadable);
}

// Under an address-space limit that leaves a few megabytes beside what the
// process holds: whether the photo's copy was refused with the reader's
// words, figures and all.
[[noreturn]] void ReadUnderATightLimit(QString const& path) {
    std::size_t const mapped = test_support::AddressSpaceMapped() + ReservedForThreads(1);
    rlimit const cap{.rlim_cur = mapped + (std::size_t{8} << 20), .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(2);
    BatchThumbnails::ScaledCopy const copy = BatchThumbnails::ReadScaledCopy(path, 100);
    std::fprintf(stderr, "%s\n", copy.refusal.toUtf8().constData());
    // The run of the test in this process made a folder of its own, which
    // no destructor removes past _exit.
    QDir(QFileInfo(path).path()).removeRecursively();
    _exit(copy.outcome == BatchThumbnails::ScaledCopy::Outcome::kOutOfMemory ? 0 : 1);
}

// A photo the process has no room to read tells the strip what it needs:
// the box said only what the program held.
TEST(BatchThumbnailsDeathTest, ARefusedReadTellsWhatThePhotoNeeds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#else
    QTemporaryDir const folder;
    QString const path = folder.filePath(QStringLiteral("large.jpg"));
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(path, "JPEG"));
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadUnderATightLimit(path), testing::ExitedWithCode(0),
                "The photo needs [0-9.,]+ [MG]B of memory to be opened with what the program "
                "holds already, and its address-space limit allows it [0-9.,]+ [MG]B\\.");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

TEST(BatchThumbnails, ACopyServesOnlyItsItemSize) {
    ImageInQueue entry;
    EXPECT_FALSE(BatchThumbnails::HoldsCopyForSize(entry, 100));
    entry.layerArea = IntRect(0, 0, 4000, 3000);
    entry.thumbnailImage = std::make_shared<Image<unsigned char>>(kRgb, IntRect(0, 0, 90, 68));
    EXPECT_TRUE(BatchThumbnails::HoldsCopyForSize(entry, 100));
    EXPECT_FALSE(BatchThumbnails::HoldsCopyForSize(entry, 121));
}

TEST(BatchThumbnails, PlaceholderIsASquareWithAlphaFirst) {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 200));
    BatchThumbnails::Placeholder const placeholder = BatchThumbnails::MakePlaceholder(picture, 50);
    ASSERT_TRUE(placeholder.image);
    EXPECT_EQ(placeholder.image->Bounds(), IntRect(0, 0, 50, 50));
    EXPECT_TRUE(placeholder.image->organization.hasAlpha);
    EXPECT_EQ(placeholder.image->organization.alphaLast, 0);
    EXPECT_EQ(placeholder.image->organization.totalChannels, 4);
    EXPECT_EQ(placeholder.image->buffer.rowBytes, placeholder.pixels.bytesPerLine());
    EXPECT_EQ(placeholder.image->buffer.data, placeholder.pixels.constBits());
}

// Only the render started last answers: one that a newer render or a stop
// overtook has ended, and its end still reaches the window's thread, but its
// picture is dropped there, never shown over the newer one's.
TEST(ThumbnailRenders, OnlyTheRenderStartedLastAnswers) {
    auto const filter = std::make_shared<framework_test::MinimalFilter>();
    // A render of a square photo copy of this side, so its picture tells it.
    auto const request = [&filter](int side) {
        ImageInQueue entry;
        entry.organization = kRgb;
        entry.layerArea = entry.selectionArea = entry.documentArea = IntRect(0, 0, side, side);
        entry.thumbnailImage = std::make_shared<Image<unsigned char>>(kRgb, entry.layerArea);
        entry.thumbnailScale = 1.0;
        return ThumbnailRenders::Request{entry, FilterParametersMap(), filter};
    };
    ThumbnailRenders renders;
    QList<std::pair<int, ZkResult>> answers;
    auto const done = [&answers](ZkResult result,
                                 std::shared_ptr<Image<unsigned char>> const& picture) {
        answers.append({picture ? picture->Bounds().Width() : 0, result});
    };
    // The newer render waits for the older one to end first.
    renders.Start(request(10), done);
    renders.Start(request(20), done);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !renders.Busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, (QList<std::pair<int, ZkResult>>{{20, kZkSuccess}}));

    renders.Start(request(30), done);
    renders.Stop();
    EXPECT_FALSE(renders.Busy());
    renders.Start(request(40), done);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !renders.Busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, (QList<std::pair<int, ZkResult>>{{20, kZkSuccess}, {40, kZkSuccess}}));
}

}  // namespace
