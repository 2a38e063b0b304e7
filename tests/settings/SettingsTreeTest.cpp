/*
 * Runs the factory and user settings trees over real folders of setting files and checks how they
 * list, select, load and step through settings. Choosing an item loads its file into the live
 * filter's parameters, which the tests read back through Live() and Density(), while undoSteps
 * counts the undo signals of both trees. Selections asked for with SelectSetting happen later, so
 * those tests wait with SelectionsMade before they look at the result. The trees know each other
 * through static pointers, so choosing or moving in one can act on the other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "framework/ProductIdentity.h"
#include "platform/SystemLocale.h"
#include "settings/SettingsTestKit.h"
#include "settings/SettingsTreeWidget.h"
#include "support/NamedPipe.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace settings_test {
namespace {

// Differs from the test identity in the folder name alone, which is enough for the tree to pass
// over a setting written under it.
class OtherProduct : public framework_test::TestProductIdentity {
public:
    QString GetProductFolderName() const override { return QStringLiteral("Other"); }
};

// A factory folder and a user folder with a few settings, and both trees over
// them, made as the filter dialog makes them: factory tree first.
class SettingsTree : public SettingsTest {
protected:
    void SetUp() override {
        QString const factory = FactoryFolder();
        WriteSetting(factory, "Zeta.f1s", Setting("Zeta", "", 1, "Cold light and hard shadows"));
        WriteSetting(factory, "alpha.f1s", Setting("alpha", "", 2));
        WriteSetting(factory, "Twin.f1s", Setting("Twin", "", 5));
        // A second file with the same name and no category: both are listed, as settings are told
        // apart by file and not by name.
        WriteSetting(factory, "Twin copy.f1s", Setting("Twin", "", 6));
        WriteSetting(
            factory, "Portraits__Soft.f1s",
            Setting("Soft", "Portraits", 3, "A cool look with strong contrast for city scenes"));
        WriteSetting(factory, "Portraits__Hard.f1s", Setting("Hard", "Portraits", 4));
        WriteSetting(factory, "apple__Banana.f1s", Setting("Banana", "apple", 10));
        WriteSetting(factory, "apple__apple.f1s", Setting("apple", "apple", 11));
        WriteSetting(factory, "Banana__Crisp.f1s", Setting("Crisp", "Banana", 12));
        // Left out: another filter's and another product's settings, a broken
        // file, other files and folders.
        WriteSetting(factory, "Filter.f1s", Setting("Other filter", "", 0), "ColorFilm");
        // The identity is swapped for the writing of one file. It has to be put back before the
        // local object goes out of scope, and before the trees are made.
        OtherProduct other;
        SetProductIdentity(&other);
        WriteSetting(factory, "Product.f1s", Setting("Other product", "", 0));
        SetProductIdentity(&scope->identity);
        WriteBytes(factory + "/Broken.f1s", "<setting zkxml_version=\"1\"><lang locale=");
        WriteSetting(factory, "Notes.txt", Setting("Not a setting file", "", 0));
        // A folder whose name ends like a setting file, so the ending alone must not get it
        // listed.
        QDir(factory).mkdir("Folder.f1s");

        QString const user = UserFolder();
        WriteSetting(user, "Mine.f1s", Setting("Mine", "", 7));
        WriteSetting(user, "Mood__Dark.f1s", Setting("Dark", "Mood", 8));

        // The trees fill themselves when they are made, so the files have to be in place by now.
        factoryTree = std::make_unique<SettingsTreeWidget>(kFactorySettings);
        userTree = std::make_unique<SettingsTreeWidget>(kUserSettings);
        for (SettingsTreeWidget* tree : {factoryTree.get(), userTree.get()}) {
            // Both trees count into the same number, so a test also notices an undo step sent by
            // the tree it did not touch.
            QObject::connect(tree, &SettingsTreeWidget::AddUndoStep, [this] { ++undoSteps; });
        }
    }
    void TearDown() override {
        // The trees go before the fixture's destructor ends the live filter they work on.
        userTree.reset();
        factoryTree.reset();
    }

    // Takes the category first, as SelectSetting does, while FindSettingItem takes the name first.
    QTreeWidgetItem* Factory(QString const& category, QString const& name) const {
        return SettingsTreeWidget::FindSettingItem(factoryTree.get(), name, category);
    }
    int Density() { return Live().GetParameter<int>(kDensity); }

    std::unique_ptr<SettingsTreeWidget> factoryTree;
    std::unique_ptr<SettingsTreeWidget> userTree;
    int undoSteps = 0;
};

TEST_F(SettingsTree, ListsSettingsFirstInLocaleOrderThenCategoriesInPlainOrder) {
    // Settings without a category come first, sorted by the locale, so alpha stands before Twin.
    // Categories are sorted by plain character code, which puts apple after Portraits because
    // capitals come before small letters. Inside a category the locale decides again: apple before
    // Banana.
    EXPECT_EQ(Listing(*factoryTree),
              (QStringList{"alpha", "Twin", "Twin", "Zeta", "Banana/Crisp", "Portraits/Hard",
                           "Portraits/Soft", "apple/apple", "apple/Banana"}));
    EXPECT_EQ(Listing(*userTree), (QStringList{"Mine", "Mood/Dark"}));
    EXPECT_EQ(factoryTree->headerItem()->text(0), "Factory Settings");
    EXPECT_EQ(userTree->headerItem()->text(0), "User Settings");
    EXPECT_EQ(SettingsTreeWidget::theFactoryTree, factoryTree.get());
    EXPECT_EQ(SettingsTreeWidget::theUserTree, userTree.get());

    QTreeWidgetItem const* const soft = Factory("Portraits", "Soft");
    ASSERT_TRUE(soft);
    // The item carries the full path of its file, from which the setting is loaded when the item
    // is chosen.
    EXPECT_EQ(soft->data(0, Qt::UserRole).toString(), FactoryFolder() + "/Portraits__Soft.f1s");
    EXPECT_EQ(soft->toolTip(0), "A cool look with strong contrast for city \nscenes ");
    EXPECT_EQ(Factory("", "Zeta")->toolTip(0), "Cold light and hard shadows");
    // A setting without a description shows its name as the tool tip.
    EXPECT_EQ(Factory("", "alpha")->toolTip(0), "alpha");
}

// A link to a pipe or a device in a settings folder is listed as a file; it
// is passed over like any file that is no setting, without waiting on it.
TEST_F(SettingsTree, LinksToPipesAndDevicesAreLeftOutWithoutWaiting) {
    velmo::test::NamedPipe const pipe;
    ASSERT_TRUE(pipe.IsValid());
    // Taken before the links are added, so the list after the second PopulateList must be equal to
    // it.
    QStringList const listed = Listing(*factoryTree);
    ASSERT_TRUE(QFile::link(pipe.Path(), FactoryFolder() + "/Pipe.f1s"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), FactoryFolder() + "/Zero.f1s"));
    EXPECT_TRUE(pipe.ReturnsUnaided([this] { EXPECT_TRUE(factoryTree->PopulateList()); }));
    EXPECT_EQ(Listing(*factoryTree), listed);
}

TEST_F(SettingsTree, AnotherLocaleOrdersTheSettingsItsOwnWay) {
    // The order is worked out when the list is filled, so the new locale shows only after
    // PopulateList. Capitals now sort before small letters, which moves alpha behind Zeta and
    // Banana before apple; the order of the categories stays as it was.
    platform::OverrideSystemLocale(QLocale::c());  // plain order
    factoryTree->PopulateList();
    EXPECT_EQ(Listing(*factoryTree).mid(0, 4), (QStringList{"Twin", "Twin", "Zeta", "alpha"}));
    EXPECT_EQ(Listing(*factoryTree).mid(7), (QStringList{"apple/Banana", "apple/apple"}));
}

TEST_F(SettingsTree, BothTreesArePaintedToAPicture) {
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    layout->addWidget(factoryTree.get());
    layout->addWidget(userTree.get());
    factoryTree->expandAll();
    userTree->expandAll();
    factoryTree->setCurrentItem(Factory("Portraits", "Soft"));
    window.resize(520, 320);
    window.show();
    // A shown window is not on screen at once; the picture is taken only when the window system
    // has exposed it.
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return window.windowHandle()->isExposed(); }));
    QString const path = velmo::test::OutputPath("settings_trees.png");
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    // The layout made the window the parent of both trees, and a parent deletes its children. They
    // are detached before the window goes out of scope, because the fixture's unique pointers own
    // them and would delete them a second time.
    layout->removeWidget(factoryTree.get());
    layout->removeWidget(userTree.get());
    factoryTree->setParent(nullptr);
    userTree->setParent(nullptr);
}

TEST_F(SettingsTree, ChoosingASettingLoadsItAndClearsTheOtherTree) {
    userTree->setCurrentItem(SettingsTreeWidget::FindSettingItem(userTree.get(), "Dark", "Mood"));
    EXPECT_EQ(Density(), 8);
    EXPECT_TRUE(Live().GetParameter<bool>("SEus"_key));
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "Dark");
    EXPECT_EQ(Live().GetParameter<QString>("SEca"_key), "Mood");
    EXPECT_EQ(undoSteps, 1);

    factoryTree->setCurrentItem(Factory("", "alpha"));
    EXPECT_EQ(Density(), 2);
    EXPECT_FALSE(Live().GetParameter<bool>("SEus"_key));
    // Clearing the other tree's current item must not count as a choice: the undo count below
    // rises by one, not two.
    EXPECT_EQ(userTree->currentItem(), nullptr);
    EXPECT_EQ(undoSteps, 2);

    // A category only becomes the selected item.
    int selections = 0;
    QObject::connect(factoryTree.get(), &SettingsTreeWidget::SettingSelected,
                     [&selections] { ++selections; });
    // The signal is sent for a category too, so a receiver cannot take it to mean that a setting
    // was loaded. The density and the undo count stay as they were.
    factoryTree->setCurrentItem(factoryTree->findItems("Portraits", Qt::MatchExactly).front());
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(Density(), 2);
    EXPECT_EQ(undoSteps, 2);
}

// A setting whose file went bad after listing is refused with a message and
// changes nothing, not even the undo stack.
TEST_F(SettingsTree, AnUnreadableSettingIsRefusedAndChangesNothing) {
    FilterParametersMap const before = Live();
    // The tree was filled in SetUp, so the item still exists although its file now holds a
    // byte-order mark and a document that stops after two characters.
    WriteBytes(FactoryFolder() + "/Zeta.f1s", QByteArray("\xFF\xFE<\0s\0", 6));
    QString message;
    // The message box blocks inside setCurrentItem, so the code that reads and closes it is queued
    // beforehand and runs in the box's own event loop. If no box appears, message stays empty and
    // the expectation fails.
    QTimer::singleShot(0, [&message] {
        if (auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->reject();
        }
    });
    factoryTree->setCurrentItem(Factory("", "Zeta"));
    EXPECT_TRUE(message.contains("\"Zeta\" cannot be read")) << message.toStdString();
    EXPECT_EQ(Live().map, before.map);
    EXPECT_EQ(undoSteps, 0);
    // No timer is waiting to close a box here, so this call has to report the missing file by its
    // result alone.
    EXPECT_FALSE(factoryTree->UseSettingsFromFile(FactoryFolder() + "/Gone.f1s"));
    EXPECT_EQ(Live().map, before.map);
}

TEST_F(SettingsTree, AProgramSelectionHappensLater) {
    QElapsedTimer clock;
    clock.start();
    factoryTree->SelectSetting("Portraits", "Hard", true, false);
    // SelectSetting has only noted the request so far; the item changes once events run.
    EXPECT_EQ(factoryTree->currentItem(), nullptr);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    // A timer that may fire a little early still leaves most of 100 ms.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(Shown(factoryTree->currentItem()), "Portraits/Hard");
    EXPECT_EQ(Density(), 4);
    EXPECT_EQ(undoSteps, 1);

    // The latest request wins.
    factoryTree->SelectSetting("", "Zeta", true, false);
    factoryTree->SelectSetting("", "alpha", true, false);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    EXPECT_EQ(Shown(factoryTree->currentItem()), "alpha");
    EXPECT_EQ(Density(), 2);

    // A setting the tree does not hold selects nothing.
    factoryTree->SelectSetting("", "Missing", true, false);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    EXPECT_EQ(Shown(factoryTree->currentItem()), "alpha");
}

TEST_F(SettingsTree, SelectingWithoutLoadingOnlyNamesTheSettingWhenAlreadySelected) {
    Live().SetParameter("SEna"_key, QStringLiteral("edited"));
    // The third argument asks for the setting to be loaded and the fourth for the selection to be
    // dropped afterwards. With both false the item becomes current, but the live parameters, even
    // the edited name, stay as they are.
    factoryTree->SelectSetting("Portraits", "Soft", false, false);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    EXPECT_EQ(Shown(factoryTree->currentItem()), "Portraits/Soft");
    EXPECT_NE(Density(), 3);
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "edited");
    EXPECT_EQ(undoSteps, 0);

    // The same request again, now with the item already current: name and category are written to
    // the live parameters, while the density still is not.
    factoryTree->SelectSetting("Portraits", "Soft", false, false);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "Soft");
    EXPECT_EQ(Live().GetParameter<QString>("SEca"_key), "Portraits");
    EXPECT_NE(Density(), 3);

    // The next setting the user clicks loads as usual.
    factoryTree->setCurrentItem(Factory("Portraits", "Hard"));
    EXPECT_EQ(Density(), 4);
    EXPECT_EQ(undoSteps, 1);
}

TEST_F(SettingsTree, SelectingWithDeselectEndsWithoutACurrentItem) {
    factoryTree->SelectSetting("", "Zeta", true, true);
    ASSERT_TRUE(SelectionsMade(*factoryTree));
    EXPECT_EQ(factoryTree->currentItem(), nullptr);
    // The setting is loaded before the item is deselected, and deselecting does not undo the load.
    EXPECT_EQ(Density(), 1);
}

TEST_F(SettingsTree, PreviousAndNextWalkTheWholeOrderAndStopAtTheEnds) {
    QStringList const order{"alpha",          "Twin",         "Twin",
                            "Zeta",           "Banana/Crisp", "Portraits/Hard",
                            "Portraits/Soft", "apple/apple",  "apple/Banana"};
    factoryTree->movetoNextSetting();
    EXPECT_EQ(factoryTree->currentItem(), nullptr) << "nothing to start from";
    factoryTree->setCurrentItem(Factory("", "alpha"));
    // The walk starts with alpha and takes nine steps through nine settings. The ninth finds no
    // further setting and stays, so apple/Banana appears twice at the end.
    QStringList walked{Shown(factoryTree->currentItem())};
    for (int i = 0; i < order.size(); ++i) {
        factoryTree->movetoNextSetting();
        walked << Shown(factoryTree->currentItem());
    }
    EXPECT_EQ(walked, order + QStringList{"apple/Banana"});
    QStringList back;
    for (int i = 0; i < order.size(); ++i) {
        // Each item is noted before the step back, so nine rounds give the whole order, and the
        // last step stays on alpha. The two Twin items have the same text but are separate steps.
        back.prepend(Shown(factoryTree->currentItem()));
        factoryTree->movetoPreviousSetting();
    }
    EXPECT_EQ(back, order);
    EXPECT_EQ(Shown(factoryTree->currentItem()), "alpha");
    EXPECT_EQ(Density(), 2) << "every step loads the setting it reaches";
}

TEST_F(SettingsTree, NavigationFromACategoryAndAfterAnEdit) {
    QTreeWidgetItem* const portraits =
        factoryTree->findItems("Portraits", Qt::MatchExactly).front();
    factoryTree->setCurrentItem(portraits);
    // Moving on from a category goes to the first setting of the next category and skips the
    // category's own settings, here Hard and Soft.
    factoryTree->movetoNextSetting();
    EXPECT_EQ(Shown(factoryTree->currentItem()), "apple/apple");
    factoryTree->setCurrentItem(portraits);
    factoryTree->movetoPreviousSetting();
    EXPECT_EQ(Shown(factoryTree->currentItem()), "Banana/Crisp");

    // An edit clears the current items; the full stop goes on from the last choice.
    factoryTree->setCurrentItem(nullptr);
    factoryTree->movetoNextSetting();
    EXPECT_EQ(Shown(factoryTree->currentItem()), "Portraits/Hard");
    EXPECT_EQ(Density(), 4);
}

TEST_F(SettingsTree, TheKeysMoveInTheUserTreeWhileItHasTheFocus) {
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    layout->addWidget(factoryTree.get());
    layout->addWidget(userTree.get());
    window.show();
    // A widget can have the keyboard focus only in the active window, so the window is activated
    // before the focus is asked for.
    QApplication::setActiveWindow(&window);
    userTree->setCurrentItem(SettingsTreeWidget::FindSettingItem(userTree.get(), "Mine", ""));
    userTree->setFocus();
    if (!velmo::test::WaitUntil([&] { return userTree->hasFocus(); }, 10000))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // The call is made on the factory tree, yet the user tree moves because it has the focus.
    // Which tree receives the call does not decide which one moves.
    factoryTree->movetoNextSetting();
    EXPECT_EQ(Shown(userTree->currentItem()), "Mood/Dark");
    EXPECT_EQ(Density(), 8);
    layout->removeWidget(factoryTree.get());
    layout->removeWidget(userTree.get());
    factoryTree->setParent(nullptr);
    userTree->setParent(nullptr);
}

TEST_F(SettingsTree, NewItemsArePlacedInOrder) {
    // The arguments are name, category, path and description. The paths name no real files, as an
    // item is placed without its file being read.
    QTreeWidgetItem* const beta = userTree->AddNewItem("beta", "", "/b.f1s", "");
    QTreeWidgetItem* const light = userTree->AddNewItem("Light", "Day", "/l.f1s", "");
    userTree->AddNewItem("Bright", "Mood", "/br.f1s", "");
    userTree->AddNewItem("Zest", "", "/z.f1s", "");
    EXPECT_EQ(Listing(*userTree),
              (QStringList{"beta", "Mine", "Zest", "Day/Light", "Mood/Bright", "Mood/Dark"}));
    EXPECT_EQ(beta->data(0, Qt::UserRole).toString(), "/b.f1s");
    // The category Day did not exist; it is made in its sorted place, before Mood, and opened so
    // that the new item can be seen.
    EXPECT_TRUE(light->parent()->isExpanded());
    EXPECT_EQ(SettingsTreeWidget::FindSettingItem(userTree.get(), "Light", "Day"), light);
}

TEST_F(SettingsTree, FindingAndTellingWhetherASettingExists) {
    // An empty name finds nothing, although an empty category is valid and means the top level.
    EXPECT_EQ(SettingsTreeWidget::FindSettingItem(factoryTree.get(), "", ""), nullptr);
    EXPECT_EQ(Shown(SettingsTreeWidget::FindSettingItem(factoryTree.get(), "Zeta", "")), "Zeta");
    EXPECT_EQ(SettingsTreeWidget::FindSettingItem(factoryTree.get(), "Zeta", "Portraits"), nullptr);
    EXPECT_TRUE(factoryTree->DoesSettingExist("Portraits", "Soft"));
    EXPECT_TRUE(factoryTree->DoesSettingExist("", "Zeta"));
    EXPECT_FALSE(factoryTree->DoesSettingExist("Portraits", "Zeta"));
    // A category that two top-level items carry is not a place to find a setting.
    factoryTree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Portraits"}));
    // The added category is the last top-level item. Both categories named Portraits now hold a
    // Soft, and the answer is still no, because the category itself is ambiguous.
    factoryTree->topLevelItem(factoryTree->topLevelItemCount() - 1)
        ->addChild(new QTreeWidgetItem(QStringList{"Soft"}));
    EXPECT_FALSE(factoryTree->DoesSettingExist("Portraits", "Soft"));
}

TEST(SettingDescription, WrapsAtAboutFortyCharacters) {
    // A text under 40 characters is returned unchanged. From 40 on, each word is followed by a
    // space and a line ends after the word that brings it to about 40: city ends at character 41,
    // so the break comes after it and scenes starts a new line. A line break already in the text
    // starts the count again; otherwise the last case would break after its first and, at
    // character 40. Double spaces are kept.
    struct Case {
        QString description;
        QString tip;
    } const cases[] = {
        {QString(39, 'a'), QString(39, 'a')},
        {QString(40, 'a'), QString(40, 'a') + " \n"},
        {"A cool look with strong contrast for city scenes",
         "A cool look with strong contrast for city \nscenes "},
        {"first line\nsecond  line that goes on and on and on and on and on",
         "first line\nsecond  line that goes on and on and on and on \nand on "},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(SettingsTreeWidget::WrapDescription(c.description), c.tip)
            << c.description.toStdString();
    }
}

// Starts with no setting files and no trees, so each test decides which folders exist when its
// trees are made.
class SettingsTreeFolders : public SettingsTest {};

TEST_F(SettingsTreeFolders, AMissingFactoryFolderGivesAnEmptyTreeAndTheUserFolderIsMade) {
    SettingsTreeWidget factory(kFactorySettings);
    // False tells a folder that is not there from one that is merely empty: the new user folder
    // below holds no settings and still gives true.
    EXPECT_FALSE(factory.PopulateList());
    EXPECT_EQ(factory.topLevelItemCount(), 0);
    EXPECT_FALSE(QDir(FactoryFolder()).exists()) << "the factory folder is never made";
    SettingsTreeWidget user(kUserSettings);
    // The user folder is there as soon as the tree has been made, before PopulateList is called
    // here.
    EXPECT_TRUE(QDir(UserFolder()).exists());
    EXPECT_TRUE(user.PopulateList());
}

TEST_F(SettingsTreeFolders, WithoutABaseFolderATreeHasNoFolderAtAll) {
    QDir(shared.path()).rmpath("Tarnwick/Velmo");
    // Both variables have to go: without XDG_DATA_HOME the data folder is normally looked up below
    // HOME.
    framework_test::ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
    framework_test::ScopedEnvironment noHome("HOME", std::nullopt);
    SettingsTreeWidget factory(kFactorySettings);
    SettingsTreeWidget user(kUserSettings);
    EXPECT_EQ(factory.Folder(), QString());
    EXPECT_EQ(user.Folder(), QString());
    EXPECT_FALSE(user.LoadTree());
    // Adding the filter name to an empty base would give a path at the root of the file system, so
    // Folder() has to stay empty and nothing may be created there.
    EXPECT_FALSE(QDir("/Minimal").exists());
}

TEST_F(SettingsTreeFolders, TheStaticPointersAreClearedWithTheirTrees) {
    {
        // The inner block ends the life of both trees, so the checks after it see the static
        // pointers once the destructors have run.
        SettingsTreeWidget factory(kFactorySettings);
        SettingsTreeWidget user(kUserSettings);
        EXPECT_EQ(SettingsTreeWidget::theUserTree, &user);
    }
    EXPECT_EQ(SettingsTreeWidget::theUserTree, nullptr);
    EXPECT_EQ(SettingsTreeWidget::theFactoryTree, nullptr);
}

}  // namespace
}  // namespace settings_test
