// Under a memory limit Qt's own pool keeps one thread, started at once: its
// picture conversions hand their parts to the threads it starts as it goes,
// and waited for good on one that could not be started, the window never
// drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QThreadPool>

#include "app/QtPoolUnderALimit.h"
#include "imaging/budget/ThreadMemory.h"
#include "support/StartedUnderALimit.h"

namespace {

TEST(QtPoolUnderALimitDeathTest, PicturesAreConvertedOnTheOneThreadStartedAtOnce) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#else
    if (test_support::StartedUnderALimit()) {
        EXPECT_FALSE(HoldQtsPoolUnderALimit().has_value());
        int const threads = ProcessThreads();
        EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
        QImage photo(3000, 2000, QImage::Format_RGB888);
        photo.fill(Qt::darkCyan);
        QImage const scaled =
            photo.scaled(1500, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(scaled.size(), QSize(1500, 1000));
        EXPECT_EQ(ProcessThreads(), threads);
        return;
    }
    EXPECT_EQ(test_support::RunTheTestAgainUnderALimit(), 0);
    // Without a limit the pool is Qt's as it stands.
    if (StartedUnderAMemoryLimit()) return;
    EXPECT_FALSE(HoldQtsPoolUnderALimit().has_value());
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount());
#endif
}

}  // namespace
