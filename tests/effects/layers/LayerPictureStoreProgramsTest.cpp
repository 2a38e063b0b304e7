// What a store in one program takes on its disc, another program sees gone
// at once: what a render plans to store, and the room a decoder's scratch
// file is promised. The other program is the tests' peer
// (support/peer/ProgramsPeer.cpp), run beside the test's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>

#include "effects/layers/LayerPictureStore.h"
#include "imaging/budget/DiscBudget.h"
#include "support/MountedFolder.h"
#include "support/ProgramsPeer.h"

namespace {

using velmo::test::FreeOn;
using velmo::test::Peer;

// The other program's reading of the disc, and its store's room, see what
// it took gone until it goes. A small memory disc of the test's own, so
// that no other writer moves the figures.
TEST(ProgramsSeeTheDiscTaken, WhatAStorePlansOrPromisesAScratchFileIsGoneForEveryProgram) {
    QTemporaryDir root;
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 3 << 20);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    constexpr qint64 kTaken = 64 << 20;
    qint64 const free = FreeOn(folder);
    LayerPictureStore const store(folder);
    std::optional<qint64> const room = store.RoomOnDisc();
    ASSERT_TRUE(room);
    for (char const* taking : {"plan", "aside"}) {
        SCOPED_TRACE(taking);
        Peer peer({taking, folder, QString::number(kTaken)});
        ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
        EXPECT_EQ(FreeOn(folder), free - kTaken);
        EXPECT_EQ(store.RoomOnDisc(), DiscBudget::RoomWithin(free - kTaken));
        ASSERT_TRUE(peer.Release());
        EXPECT_EQ(FreeOn(folder), free);
        EXPECT_EQ(store.RoomOnDisc(), room);
    }
}

}  // namespace
