// Programs side by side share the machine's memory and their cache disc: a
// render deducts from its room what another program reserved and has not
// mapped yet, and waits for it where it fits only without it; a program that
// ended holds nothing; what a store plans is taken on its disc at once, where
// another program's reading of the disc sees it. The other program is the
// tests' peer (support/peer/ProgramsPeer.cpp), run beside the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureStore.h"
#include "framework/RenderParameters.h"
#include "imaging/PlaneStore.h"
#include "imaging/RenderException.h"
#include "imaging/budget/DiscBudget.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProgramsLedger.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/SettlingBesidePrograms.h"
#include "support/MountedFolder.h"
#include "support/ProgramsPeer.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::FreeOn;
using velmo::test::Peer;
using velmo::test::Settling;
using velmo::test::WaitUntil;

using velmo::test::kMiB;

class ProgramsShareTheBudgetsTest : public ::testing::Test {
protected:
    BlockRoomStandIn const machine{&velmo::test::SettlingMachine};

    static bool Waiting() { return MemoryLedger::OfTheProcess().Waiting() == 1; }
};

// Another program's reservation that leaves too little room keeps the
// render waiting (beside it, 1024 - 600 MiB; alone, the 700 it needs); it
// goes on once the other lets go. One that would not fit even alone is
// refused at once, whatever the other holds.
TEST_F(ProgramsShareTheBudgetsTest, ARenderWaitsForAnotherProgramsReservationAndGoesOnOnceLetGo) {
    Peer peer({"reserve", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    std::size_t const others = programs_ledger::ReadOthers().unspent;
    EXPECT_LE(others, 600 * kMiB);
    EXPECT_GE(others, 590 * kMiB);
    {
        Settling tooLarge(1100 * kMiB);
        ASSERT_TRUE(WaitUntil([&] { return tooLarge.done.load(); }));
        EXPECT_TRUE(tooLarge.refused);
    }
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil(&Waiting));
    EXPECT_FALSE(settling.done);
    ASSERT_TRUE(peer.Release());
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused);
    EXPECT_EQ(settling.reserved, 700 * kMiB);
}

// A program that ended without letting go (killed) holds nothing: its entry
// is dropped by the next reader, and no render waits for it.
TEST_F(ProgramsShareTheBudgetsTest, AProgramThatEndedHoldsNothing) {
    Peer peer({"reserve", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    QByteArray const pid = QByteArray::number(peer.Pid()) + ' ';
    auto const ledger = [] {
        QFile file(QString::fromStdString(programs_ledger::Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(ledger().contains('\n' + pid)) << ledger().toStdString();
    peer.Kill();
    ASSERT_TRUE(ledger().contains('\n' + pid));
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused);
    EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
    EXPECT_FALSE(ledger().contains(pid)) << ledger().toStdString();
}

// What another program has mapped of its reservation is in the machine's
// reading already, and is no longer deducted again once it renewed its
// entry.
TEST_F(ProgramsShareTheBudgetsTest, WhatAnotherProgramMappedOfItsReservationIsNotDeductedAgain) {
    Peer peer({"map", QString::number(256 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    EXPECT_TRUE(WaitUntil([] { return programs_ledger::ReadOthers().unspent < 16 * kMiB; }));
}

// What another program maps beside its reservation, which it did not
// reserve, is in the machine's reading already and spends none of the
// reservation: the reservation is deducted whole, however the program's
// resident memory grew, as long as its renders have not mapped it.
TEST_F(ProgramsShareTheBudgetsTest, WhatAnotherProgramMapsBesideItsReservationSpendsNoneOfIt) {
    Peer peer({"beside", QString::number(200 * kMiB), QString::number(300 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    auto const text = [] {
        QFile file(QString::fromStdString(programs_ledger::Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Its entry renewed since it mapped.
    QByteArray const first = text();
    ASSERT_TRUE(WaitUntil([&] { return text() != first; }));
    EXPECT_EQ(programs_ledger::ReadOthers().unspent, 200 * kMiB);
}

// A ledger that is not the user's own plain file (here a pipe put in its
// place) is not shared: the turn is none, nothing is published or told, and
// no call waits on it.
TEST(ProgramsShareNothing, WhereTheLedgerIsNotAPlainFile) {
    std::string const path = programs_ledger::Path();
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << strerror(errno);
    std::atomic<bool> done{false};
    std::thread calls([&] {
        { programs_ledger::Turn const turn(nullptr); }
        programs_ledger::Publish(64 * kMiB);
        EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
        done = true;
    });
    bool const returned = WaitUntil([&] { return done.load(); });
    if (!returned) ::unlink(path.c_str());
    calls.join();
    EXPECT_TRUE(returned);
    ::unlink(path.c_str());
}

// A promise the disc cannot take, where its reading told room for it (other
// programs wrote meanwhile), is refused: with the room as read again where
// that falls short of it, with the system's words where it does not; never
// with a figure the disc belies. Nothing of it stays taken.
TEST(ProgramsShareTheDisc, APromiseTheDiscCannotTakeIsRefusedWithTrueWords) {
    QTemporaryDir root;
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 8 << 10);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    constexpr qint64 kTold = qint64{4} << 30;
    constexpr qint64 kPlanned = 16 << 20;
    for (bool readAgainTruly : {false, true}) {
        SCOPED_TRACE(readAgainTruly ? "read again truly" : "read again as before");
        int reads = 0;
        LayerPictureStore store(folder, [&](QString const& at) {
            if (readAgainTruly && reads++ > 0) return platform::ReadDisc(at);
            return std::optional(platform::DiscReading{static_cast<unsigned long long>(kTold), 1});
        });
        try {
            LayerPictureStore::Plan const plan(store, kPlanned);
            ADD_FAILURE() << "planned beyond the disc";
        } catch (RenderFailure const& failure) {
            QString const expected =
                readAgainTruly
                    ? LayerPictureStoreDiscShortText(folder, 0, kPlanned, 0)
                    : LayerPictureStoreFailedText(folder, QString::fromLocal8Bit(strerror(ENOSPC)));
            EXPECT_EQ(failure.Words().toStdString(), expected.toStdString());
        }
        EXPECT_EQ(FreeOn(folder), 8 << 20);
    }
}

// A picture drawn from its plan moves the plan's room to it a part at a
// time: the disc needs a part beside the plan, not the picture twice (on a
// disc of 192 MiB, a plan and its picture of 120 MiB each). The disc is told
// large, so that the stores' share of it does not refuse the plan first.
TEST(ProgramsShareTheDisc, APictureDrawnFromItsPlanNeedsNotItsRoomTwice) {
    QTemporaryDir root;
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 192 << 10);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    constexpr int kWidth = 4096, kHeight = 10240;
    constexpr qint64 kPicture = qint64{kWidth} * kHeight * 3;
    LayerPictureStore store(folder, [](QString const&) {
        return std::optional(platform::DiscReading{qulonglong{4} << 30, 1});
    });
    LayerPictureStore::Plan const plan(store, kPicture);
    EXPECT_EQ(FreeOn(folder), (qint64{192} << 20) - kPicture);
    try {
        LayerPictureStore::Writer const writer(store, IntRect(0, 0, kWidth, kHeight),
                                               PixelOrganization(kColorSpaceRGB, 3, false), false);
        EXPECT_EQ(FreeOn(folder), (qint64{192} << 20) - kPicture);
    } catch (RenderFailure const& failure) {
        ADD_FAILURE() << failure.Words().toStdString();
    }
    EXPECT_EQ(FreeOn(folder), qint64{192} << 20);
}

// A stored working image's planes lie in the file that holds its plan's
// room: the disc holds them once (on a disc of 64 MiB, 48 MiB of planes).
TEST(ProgramsShareTheDisc, AStoredImagesPlanesLieInTheRoomItsPlanTook) {
    QTemporaryDir root;
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 64 << 10);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    IntRect const bounds(0, 0, 1024, 4096);
    constexpr int kPlanes = 3;
    qint64 const planned = kPlanes * qint64(PlaneStore::PlaneBytes(bounds));
    LayerPictureStore store(folder, [](QString const&) {
        return std::optional(platform::DiscReading{qulonglong{4} << 30, 1});
    });
    LayerPictureStore::Plan const plan(store, planned);
    {
        PlaneStore planes(bounds, std::vector<bool>(kPlanes, false), &plan.File());
        Image<float> const filled(PixelOrganization::SingleChannel(), bounds);
        for (int p = 0; p < kPlanes; ++p) planes.Write(p, bounds, filled, 0);
        EXPECT_EQ(FreeOn(folder), (qint64{64} << 20) - planned);
    }
}

// Another program taking the disc's room between a store's reading and its
// taking (the disc is told roomy at first, 8 MiB short of the gigabyte kept
// free after) leaves neither a plan nor a promise past the room: it goes
// back, refused with the room as read again.
TEST(ProgramsShareTheDisc, APlanOrPromisePastTheRoomReadAgainGoesBack) {
    QTemporaryDir root;
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 64 << 10);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    constexpr qint64 kPlanned = 16 << 20;
    constexpr qint64 kPicture = 5 * 3 * 3;
    for (bool planned : {true, false}) {
        SCOPED_TRACE(planned ? "a plan" : "a promise");
        int reads = 0;
        LayerPictureStore store(folder, [&](QString const&) {
            qulonglong const available =
                reads++ == 0 ? qulonglong{4} << 30 : qulonglong(DiscBudget::kKeptFree - (8 << 20));
            return std::optional(platform::DiscReading{available, 1});
        });
        try {
            if (planned) {
                LayerPictureStore::Plan const plan(store, kPlanned);
            } else {
                LayerPictureStore::Writer const writer(
                    store, IntRect(0, 0, 5, 3), PixelOrganization(kColorSpaceRGB, 3, false), false);
            }
            ADD_FAILURE() << "taken past the room";
        } catch (RenderFailure const& failure) {
            EXPECT_EQ(failure.Words().toStdString(),
                      LayerPictureStoreDiscShortText(folder, 0, planned ? kPlanned : kPicture, 0)
                          .toStdString());
        }
        EXPECT_EQ(FreeOn(folder), 64 << 20);
        EXPECT_EQ(store.Bytes(), 0);
        reads = 0;
        EXPECT_EQ(store.RoomOnDisc(), DiscBudget::RoomWithin(qint64{4} << 30));
    }
}

}  // namespace
