// What the dialog remembers between runs, and what it opens with.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QSettings>
#include <QTreeWidget>

#include "DialogTestKit.h"
#include "settings/SettingsTreeWidget.h"

namespace dialog_test {
namespace {

// Opens dialogs one after another over the same QSettings and checks what passes from one to the
// next: the window's geometry, the last used set and the screens. A test closes a dialog with
// OnOk() or a rejection, then reads the stored keys or opens a second dialog. The live set
// outlives the dialogs, so tests change its density in between to tell a restored value from a
// leftover one. The trees select their items only after construction, so SelectionsMade() has to
// be waited for before checking what a selection loads.
class RememberedState : public DialogTest {
protected:
    static QVariant Stored(QString const& key) { return QSettings().value(key); }
    // Builds the stored form of a screen list: a count, then the rectangles. The cast fixes the
    // count at 32 bits, since size() has a wider type in Qt 6.
    static QByteArray Screens(QList<QRect> const& rects) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(rects.size());
        for (QRect const& r : rects) out << r;
        return bytes;
    }
};

TEST_F(RememberedState, WithNothingStoredOpensAtTheDefaultPlaceWithNeutral) {
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->pos(), QPoint(100, 100));
    EXPECT_EQ(dialog->size(), QSize(800, 600));
    ASSERT_TRUE(SelectionsMade(*dialog));  // the factory tree selects "Neutral" a moment later
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 5);
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral");
    EXPECT_EQ(dialog->Undos().Size(), 1) << "loading the setting recorded the opening step";
}

TEST_F(RememberedState, OkWritesEverythingAndTheNextDialogTakesItBack) {
    {
        auto dialog = MakeDialog();
        ASSERT_TRUE(SelectionsMade(*dialog));
        dialog->setGeometry(150, 120, 500, 400);
        dialog->OnUIParameterChanged(kDensity, 42);
        dialog->OnOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("FilterDialog/Last Mode").toString(), "ColorFilm");
    EXPECT_FALSE(Stored("FilterDialog/ColorFilm/last used").toString().isEmpty());
    EXPECT_TRUE(Stored("FilterDialog/screens").isValid());

    // Wipes the value left in the live set, so the 42 found below can only come from the stored
    // text.
    Live().SetParameter(kDensity, 0);
    auto again = MakeDialog();
    EXPECT_EQ(again->geometry(), QRect(150, 120, 500, 400));
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 42);
    EXPECT_TRUE(again->windowTitle().endsWith(" (modified)")) << again->windowTitle().toStdString();
    ASSERT_TRUE(SelectionsMade(*again));
    EXPECT_EQ(again->Undos().Size(), 1) << "a modified set is its own undo step";
    // value(0) gives null when no tree is found, which the assertion catches before the pointer is
    // used.
    auto* const factory = again->findChildren<SettingsTreeWidget*>().value(0);
    ASSERT_NE(factory, nullptr);
    // A modified set no longer equals a stored setting, so no item is selected; selecting one
    // would load it over the 42.
    EXPECT_EQ(factory->currentItem(), nullptr);
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 42) << "the stored setting is not reloaded";
}

TEST_F(RememberedState, EveryWayOfRejectingKeepsTheLastUsedSet) {
    // Both ways out are tried through member pointers, since closing the window and pressing
    // Cancel must leave the same traces.
    for (auto reject : {&FilterDialog::OnCancel, &FilterDialog::reject}) {
        // Keys left by the first pass would blur the checks of the second.
        QSettings().clear();
        auto dialog = MakeDialog();
        dialog->OnUIParameterChanged(kDensity, 42);
        (dialog.get()->*reject)();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // The window's place is remembered even on rejection; the mode and the set are not.
        EXPECT_TRUE(Stored("FilterDialog/geometry").isValid());
        EXPECT_FALSE(Stored("FilterDialog/Last Mode").isValid());
        EXPECT_FALSE(Stored("FilterDialog/ColorFilm/last used").isValid());
    }
}

TEST_F(RememberedState, UnmodifiedUserSettingIsReselectedAndReloaded) {
    {
        auto dialog = MakeDialog();
        ASSERT_TRUE(SelectionsMade(*dialog));
        SettingsTreeWidget::theUserTree->SelectSetting(QString(), "Mine", true, false);
        ASSERT_TRUE(SelectionsMade(*dialog));
        ASSERT_EQ(Live().GetParameter<int>(kDensity), 60);
        dialog->OnOk();
    }
    // With the density at 0, the 60 below shows that the setting's value came back.
    Live().SetParameter(kDensity, 0);
    auto again = MakeDialog();
    // The title is right even before the tree's selection has been processed.
    EXPECT_EQ(again->windowTitle(), "Tarnwick Velmo | Color Film | Mine");
    ASSERT_TRUE(SelectionsMade(*again));
    ASSERT_NE(SettingsTreeWidget::theUserTree, nullptr);
    QTreeWidgetItem const* const item = SettingsTreeWidget::theUserTree->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), "Mine");
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 60);
    EXPECT_EQ(again->Undos().Size(), 1) << "the reload records the undo step";
}

TEST_F(RememberedState, LastUsedTextThatDoesNotParseChangesNothing) {
    // The text breaks off inside a tag, so parsing fails. The 17 set beforehand must survive, with
    // no half-read set in its place.
    QSettings().setValue("FilterDialog/ColorFilm/last used", "<setting zkxml_version=\"1\"><lang");
    Live().SetParameter(kDensity, 17);
    auto dialog = MakeDialog();
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 17);
}

// One stored screen layout and whether the window may return to its old place. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct ScreenCase {
    char const* name;
    QList<QRect> stored;
    bool restored;
};

class RememberedScreens : public RememberedState, public testing::WithParamInterface<ScreenCase> {};

// The offscreen desktop has one screen of 800 x 800.
TEST_P(RememberedScreens, WindowComesBackOnlyWhereTheScreensStillHaveRoom) {
    {
        auto dialog = MakeDialog();
        dialog->setGeometry(150, 120, 500, 400);
        dialog->reject();
    }
    // Replaces the layout the first dialog stored, so the second takes the geometry as coming from
    // the case's screens.
    QSettings().setValue("FilterDialog/screens", Screens(GetParam().stored));
    auto again = MakeDialog();
    EXPECT_EQ(again->geometry(),
              GetParam().restored ? QRect(150, 120, 500, 400) : QRect(100, 100, 800, 600));
}

// With one screen of 800 x 800 present, a stored 640 x 480 still fits and the window returns. A
// second stored screen, or one of 1920 x 1080, no longer fits, and the default place is used.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RememberedScreens,
    testing::Values(ScreenCase{"SameScreen", {QRect(0, 0, 800, 800)}, true},
                    ScreenCase{"SmallerScreen", {QRect(0, 0, 640, 480)}, true},
                    ScreenCase{
                        "TwoScreensGone", {QRect(0, 0, 800, 800), QRect(800, 0, 800, 800)}, false},
                    ScreenCase{"LargerScreenGone", {QRect(0, 0, 1920, 1080)}, false}),
    [](testing::TestParamInfo<ScreenCase> const& info) { return std::string(info.param.name); });

TEST_F(RememberedState, ScriptedHostKeepsItsParametersAndEveryPhotoGetsTheLiveSet) {
    host.scripted = true;
    host.Queue({2, 3});
    Live().SetParameter(kDensity, 77);
    // The mark is set by hand, as SetParameter() on the density does not go through a control; the
    // title must show it.
    Live().SetParameter("SEmo"_key, true);
    auto dialog = MakeDialog();
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 77);
    EXPECT_TRUE(dialog->windowTitle().endsWith(" (modified)"));
    EXPECT_EQ(dialog->Undos().Size(), 1);
    // Photo 1 is there from the start, and 2 and 3 were queued above; opening the dialog is enough
    // to give them all 77.
    for (int const id : {1, 2, 3}) {
        EXPECT_EQ(FilterParameters(host.entries[id].parameters).GetParameter<int>(kDensity), 77)
            << "photo " << id;
    }
}

}  // namespace
}  // namespace dialog_test
