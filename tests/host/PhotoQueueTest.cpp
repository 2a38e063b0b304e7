/*
 * Checks how the standalone host keeps its queue of photos: which ids it gives, which signals it
 * sends, and what it answers for an id it does not hold. Each test queues names or files through
 * the fixture, which returns their ids, and then works on the host by id alone. Most tests queue
 * names without making files for them; those that make a photo current first write the file, since
 * it is read at that point.
 */
#include <QSignalSpy>

#include "framework/ParameterKey.h"
#include "framework/support/ModalBoxes.h"
#include "host/HostFixture.h"

namespace velmo::test {
namespace {

using PhotoQueueTest = HostTest;

TEST_F(PhotoQueueTest, IdsRiseAndAreNeverReused) {
    EXPECT_EQ(Queue({"a.jpg", "b.jpg", "c.jpg"}), QList<int>({0, 1, 2}));
    QSignalSpy removed(&host, &StandaloneHostAdapter::FilesRemoved);
    // Only 1 is queued here; 7 was never given out, so the signal below must carry 1 alone.
    QList<int> ids{1, 7};
    host.removeFiles(ids);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QList<int>>(), QList<int>({1}));
    // The freed id 1 is not handed out again: the new photo gets 3, one past the highest id given
    // so far.
    EXPECT_EQ(Queue({"d.jpg"}), QList<int>({3}));
    EXPECT_EQ(host.GetAllIDs(), QList<int>({0, 2, 3}));
    EXPECT_EQ(host.NumberOfFiles(), 3);
    EXPECT_TRUE(host.MultipleFiles());
    // With 1 already removed and 9 unknown, nothing leaves the queue, so no second signal may
    // follow and the count stays at one.
    QList<int> unknown{1, 9};
    host.removeFiles(unknown);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(PhotoQueueTest, AnEmptyListIsAnnouncedAndChangesNothing) {
    QSignalSpy added(&host, &StandaloneHostAdapter::FilesAdded);
    // Listeners still get one signal, with an empty list, so they must cope with having no first
    // id.
    host.addFiles({});
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(added.at(0).at(0).value<QList<int>>().isEmpty());
    EXPECT_EQ(host.NumberOfFiles(), 0);
    EXPECT_FALSE(host.MultipleFiles());
}

// Photos added together take successive draws of one clock-seeded generator.
TEST_F(PhotoQueueTest, SeedsOfOneCallAreSuccessiveDraws) {
    QList<int> const ids = Queue({"a.jpg", "b.jpg", "c.jpg"});
    for (int i = 0; i + 1 < ids.size(); ++i) {
        std::int64_t const seed = host.GetRandomSeed(ids[i]);
        // The range leaves out 0, which the multiplication below would map to itself for ever.
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 2147483646);
        // Each seed times 16807, modulo 2147483647, is the next one: 1 would be followed by 16807.
        // The product can reach about 3.6e13, so it needs the 64-bit type.
        EXPECT_EQ(seed * 16807 % 2147483647, host.GetRandomSeed(ids[i + 1]));
    }
}

TEST_F(PhotoQueueTest, RecordsOfUnqueuedIdsAreNeutral) {
    QList<int> const ids = Queue({"a.jpg"});
    ImageInQueue const added = host.GetSourceImageAttributes(ids[0]);
    EXPECT_EQ(added.path, "a.jpg");
    EXPECT_EQ(added.organization.colorSpace, kColorSpaceAny);
    EXPECT_EQ(added.organization.totalChannels, 0);
    // A new photo's set is the default one: only the empty localisation maps.
    EXPECT_EQ(host.GetParametersMap(ids[0]).map, FilterParametersMap().map);
    EXPECT_TRUE(host.GetParametersMap(ids[0]).map.contains("SEls"_key));

    // Queueing a photo does not make it current; -1 stands for no current photo.
    EXPECT_EQ(host.GetCurrentFile(), -1);
    // No drawn seed is 0, as draws start at 1, so this answer cannot be mistaken for a queued
    // photo's seed.
    EXPECT_EQ(host.GetRandomSeed(42), 0);
    EXPECT_EQ(host.GetParametersMap(42).map, FilterParametersMap().map);
    ImageInQueue const none = host.GetSourceImageAttributes(42);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_FALSE(none.thumbnailImage);
    EXPECT_EQ(none.organization.colorSpace, kColorSpaceAny);
}

TEST_F(PhotoQueueTest, ParametersAndRecordsAreReplacedOnlyForQueuedIds) {
    QList<int> const ids = Queue({"a.jpg"});
    FilterParametersMap set;
    set.map.insert("EXva"_key, 12);
    host.SetParametersMap(ids[0], set);
    // Writing to an id that is not queued must be dropped rather than create an entry; the file
    // count below would show one.
    host.SetParametersMap(42, set);
    EXPECT_EQ(host.GetParametersMap(ids[0]).map.value("EXva"_key).toInt(), 12);
    EXPECT_EQ(host.NumberOfFiles(), 1);

    ImageInQueue record = host.GetSourceImageAttributes(ids[0]);
    record.thumbnailScale = 0.25;
    record.randomSeed = 5;
    record.thumbnailImage =
        std::make_shared<Image<unsigned char>>(PixelOrganization(), IntRect(0, 0, 2, 2));
    host.SetSourceImageAttributes(ids[0], record);
    host.SetSourceImageAttributes(42, record);
    ImageInQueue const kept = host.GetSourceImageAttributes(ids[0]);
    EXPECT_EQ(kept.thumbnailScale, 0.25);
    // The seed comes back through its own getter, which shows that it is read from the record just
    // stored.
    EXPECT_EQ(host.GetRandomSeed(ids[0]), 5);
    // This compares pointers: the record hands back the very same thumbnail, not an equal copy.
    EXPECT_EQ(kept.thumbnailImage, record.thumbnailImage);
    EXPECT_EQ(host.NumberOfFiles(), 1);
}

TEST_F(PhotoQueueTest, MovingStaysWithinTheQueue) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 8, 8), Jpeg("b.jpg", 8, 8)});
    EXPECT_FALSE(host.MoveToPreviousFile());
    // With no photo current, moving on takes the first one, so two photos allow two moves and the
    // third fails.
    EXPECT_TRUE(host.MoveToNextFile(false));
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
    EXPECT_TRUE(host.MoveToNextFile(false));
    EXPECT_EQ(host.GetCurrentFile(), ids[1]);
    EXPECT_FALSE(host.MoveToNextFile(false));
    EXPECT_EQ(host.GetCurrentFile(), ids[1]);
}

// A next photo that cannot be read leaves the current one current.
TEST_F(PhotoQueueTest, MovingToAnUnreadablePhotoKeepsTheCurrentOne) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 8, 8), Put("b.jpg", "not a photo")});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    EXPECT_FALSE(host.MoveToNextFile(false));
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
    // The photo that failed to load has also left the queue, so a later move does not meet it
    // again.
    EXPECT_EQ(host.GetAllIDs(), QList<int>({ids[0]}));
}

// A photo's name is shown as written, never read as markup.
TEST_F(PhotoQueueTest, AnUnreadablePhotosNameIsShownAsPlainText) {
    QList<int> const ids = Queue({Put("<img src=x.png><i>b.jpg", "not a photo")});
    framework_test::ShownBox shown;
    // This has to be set up before the call that shows the box.
    framework_test::NoteNextMessageBox(shown);
    EXPECT_FALSE(host.SetCurrentImage(ids[0], true));
    EXPECT_TRUE(shown.text.contains(u"<img src=x.png><i>b.jpg")) << shown.text.toStdString();
    // The text holds the tags either way; it is the format that keeps them from being rendered.
    EXPECT_EQ(shown.format, Qt::PlainText);
}

}  // namespace
}  // namespace velmo::test
