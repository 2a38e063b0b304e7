/*
 * Checks the text that describes a dragged setting and what the trees do when it is dropped on
 * them. A case usually takes the text of a row with Dragged(), wraps it with Data() and passes it
 * to Offer(), which calls the handlers for entering, moving and dropping in turn and stops at the
 * first refusal. The outcome is read from the rows of the user tree, from the files in its folder
 * and from the density in the live filter. SetUp() writes the files before it builds the trees,
 * and the expected lists rest on those files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <memory>

#include "settings/ScriptedPrompts.h"
#include "settings/SettingDragText.h"
#include "settings/SettingsTestKit.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"

namespace settings_test {
namespace {

// A tree whose drag source the test names (a drag made by hand has none)
// and whose event handlers it calls.
class DropTree : public SettingsTreeWidget {
public:
    using SettingsTreeWidget::dragEnterEvent;
    using SettingsTreeWidget::dragMoveEvent;
    using SettingsTreeWidget::dropEvent;
    using SettingsTreeWidget::SettingsTreeWidget;

    // Null stands for a drag that comes from another program.
    QObject* source = nullptr;

protected:
    QObject* DragSource(QDropEvent const*) const override { return source; }
};

// Packs a text as setting data in UTF-8. The caller owns the result, since no QDrag takes it over
// here.
QMimeData* Data(QString const& text) {
    auto* const data = new QMimeData;
    data->setData(kSettingMimeType, text.toUtf8());
    return data;
}

// How far an offer got, as Qt delivers it: a refused entry or move ends it.
enum class Reached { kRefusedOnEntering, kRefusedWhileMoving, kDropRefused, kDropped };

// Gives the words for a result, so that a failed comparison can be read without looking up
// numbers.
char const* Name(Reached reached) {
    switch (reached) {
        case Reached::kRefusedOnEntering:
            return "refused on entering";
        case Reached::kRefusedWhileMoving:
            return "refused while moving";
        case Reached::kDropRefused:
            return "drop refused";
        case Reached::kDropped:
            return "dropped";
    }
    // Needed for a value outside the enumeration; leaving out a default case lets the compiler
    // warn about a result without a name.
    return "?";
}

class SettingDragDrop : public SettingsTest {
protected:
    // Has to work when called again on the same fixture, because the loop over the drops calls it
    // for every case. It writes all files anew and replaces both trees.
    void SetUp() override {
        FilterParametersMap glow = Setting("Glow", "Warm", 20, "Evening");
        // Two locales with different names let a later test see whether a copy keeps them all.
        glow.map["SEls"_key] = QVariantMap{{"en_US", "Glow"}, {"de_DE", "Glut"}};
        glow.map["SElc"_key] = QVariantMap{{"en_US", "Warm"}, {"de_DE", "Warm"}};
        WriteSetting(FactoryFolder(), "Warm__Glow.f1s", glow);
        WriteSetting(FactoryFolder(), "Plain.f1s", Setting("Plain", "", 21));
        WriteSetting(UserFolder(), "Portraits__Soft.f1s", Setting("Soft", "Portraits", 3));
        WriteSetting(UserFolder(), "Portraits__Dark.f1s", Setting("Dark", "Portraits", 4));
        WriteSetting(UserFolder(), "Landscapes__Hill.f1s", Setting("Hill", "Landscapes", 5));
        WriteSetting(UserFolder(), "Mine.f1s", Setting("Mine", "", 7));
        factoryTree = std::make_unique<DropTree>(kFactorySettings);
        userTree = std::make_unique<DropTree>(kUserSettings);
        // Place() needs the position of a row, and a row inside a closed category has none; hence
        // the fixed size and the expanded categories.
        for (DropTree* const tree : {factoryTree.get(), userTree.get()}) {
            tree->resize(300, 400);
            tree->expandAll();
            tree->show();
        }
    }
    // Also called by the loop over the drops. The framework's own call afterwards finds both
    // pointers empty and does nothing.
    void TearDown() override {
        userTree.reset();
        factoryTree.reset();
    }

    QString User(QString const& file) const { return UserFolder() + "/" + file; }
    // QDir sorts by name, and the expected lists are written in that order.
    QStringList UserFiles() const { return QDir(UserFolder()).entryList(QDir::Files); }

    // The place of a setting ("category/name" or "name"), of a category
    // ("category/"), or empty space ("").
    static QPoint Place(DropTree const& tree, QString const& where) {
        // Near the lower edge of the 300 x 400 tree, below the few rows that these tests create.
        if (where.isEmpty()) return QPoint(150, 390);
        QTreeWidgetItem* item = nullptr;
        if (where.endsWith('/')) {
            // Without the recursive flag only top-level rows are searched, which is where
            // categories stand. value(0) gives null if there is no match.
            item = tree.findItems(where.chopped(1), Qt::MatchExactly).value(0);
        } else {
            // "Portraits/Soft" is looked up as Soft in Portraits, and "Mine" as Mine with an empty
            // category.
            QStringList const parts = where.split('/');
            item = parts.size() == 2
                       ? SettingsTreeWidget::FindSettingItem(&tree, parts[1], parts[0])
                       : SettingsTreeWidget::FindSettingItem(&tree, parts[0], "");
        }
        // A missing row fails the test here, while the null point returned below avoids using a
        // null item.
        EXPECT_TRUE(item) << where.toStdString();
        return item ? tree.visualItemRect(item).center() : QPoint();
    }
    // The drag text of a setting of either tree.
    QString Dragged(DropTree const& tree, QString const& where) const {
        // The tree's address decides the origin: a row of the factory tree gives a text that
        // begins with Factory, any other one with User.
        return SettingDragText(tree.itemAt(Place(tree, where)), &tree == factoryTree.get());
    }

    // Offers the data to the tree from the source: entering, moving, dropping.
    static Reached Offer(DropTree& target, QObject* source, QMimeData const& data, QPoint place) {
        // Must be set before the first handler runs, because the handlers ask DragSource() for it.
        target.source = source;
        QDragEnterEvent enter(place, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        target.dragEnterEvent(&enter);
        // Qt creates these events as ignored, so an offer goes on only if the handler has accepted
        // it.
        if (!enter.isAccepted()) return Reached::kRefusedOnEntering;
        QDragMoveEvent move(place, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        target.dragMoveEvent(&move);
        if (!move.isAccepted()) return Reached::kRefusedWhileMoving;
        QDropEvent drop(place, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        target.dropEvent(&drop);
        return drop.isAccepted() ? Reached::kDropped : Reached::kDropRefused;
    }

    std::unique_ptr<DropTree> factoryTree;
    std::unique_ptr<DropTree> userTree;
    // TearDown() deletes the trees before this goes, so they can ask and tell for as long as they
    // exist.
    ScriptedPrompts prompts;
};

TEST_F(SettingDragDrop, DragTextsNameOriginCategoryNameAndPath) {
    EXPECT_EQ(Dragged(*userTree, "Portraits/Soft"),
              "User*!*Portraits*!*Soft*!*" + User("Portraits__Soft.f1s"));
    // A missing category is written as a single blank between two separators.
    EXPECT_EQ(Dragged(*userTree, "Mine"), "User*!* *!*Mine*!*" + User("Mine.f1s"));
    EXPECT_EQ(Dragged(*factoryTree, "Plain"),
              "Factory*!* *!*Plain*!*" + FactoryFolder() + "/Plain.f1s");
    std::unique_ptr<QMimeData> const data(
        SettingMimeData(factoryTree->itemAt(Place(*factoryTree, "Warm/Glow")), true));
    // The data carries this one format only, so it offers no plain text or file list to other
    // programs.
    EXPECT_EQ(data->formats(), QStringList{"corvane/setting"});
    EXPECT_EQ(QString::fromUtf8(data->data("corvane/setting")),
              "Factory*!*Warm*!*Glow*!*" + FactoryFolder() + "/Warm__Glow.f1s");

    // A field of one blank is read as empty, while two blanks stay as they are. The number of
    // fields is not limited: a name that holds the separator just gives more of them, and a text
    // without a separator gives one.
    struct Case {
        QByteArray text;
        QStringList fields;
    } const cases[] = {
        {"User*!* *!*Mine*!*/a/Mine.f1s", {"User", "", "Mine", "/a/Mine.f1s"}},
        {"Factory*!*Wärm*!*Glow*!*/a/b.f1s", {"Factory", "Wärm", "Glow", "/a/b.f1s"}},
        {"User*!**!*Mine*!*", {"User", "", "Mine", ""}},
        {"User*!*A*!*B*!*C*!*D*!*/p", {"User", "A", "B", "C", "D", "/p"}},
        {"User*!*  *!*N*!*/p", {"User", "  ", "N", "/p"}},
        {"User", {"User"}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(SettingDragFields(c.text), c.fields) << c.text.toStdString();
    }
}

TEST_F(SettingDragDrop, OnlyTheUserTreeTakesDrops) {
    EXPECT_TRUE(userTree->acceptDrops());
    // Item views receive their drag events through the viewport, so it has to accept drops as
    // well.
    EXPECT_TRUE(userTree->viewport()->acceptDrops());
    EXPECT_FALSE(factoryTree->acceptDrops());
    EXPECT_FALSE(userTree->dragEnabled()) << "the tree starts its drags itself";
}

TEST_F(SettingDragDrop, DropsOfOwnSettingsMoveOrCopyThem) {
    // One drop with all that it should lead to. The place dropped on decides the new category: a
    // category row or a setting inside it gives that category. Empty space or a top-level setting
    // gives none to a user setting.
    struct Case {
        char const* what;
        bool fromFactory;
        QString dragged;
        QString target;  // in the user tree
        Reached reached;
        QStringList listing;  // after the drop
        QStringList files;
        int density;  // loaded a moment after the drop; 0: nothing loaded
    };
    // The state after SetUp(), which a refused drop must leave as it is. Top-level settings are
    // listed before the categories. Warm sorts last in both lists, so the copied factory setting
    // can simply be appended to them.
    QStringList const listing{"Mine", "Landscapes/Hill", "Portraits/Dark", "Portraits/Soft"};
    QStringList const files{"Landscapes__Hill.f1s", "Mine.f1s", "Portraits__Dark.f1s",
                            "Portraits__Soft.f1s"};
    Case const cases[] = {
        {"user setting onto another category",
         false,
         "Portraits/Soft",
         "Landscapes/",
         Reached::kDropped,
         {"Mine", "Landscapes/Hill", "Landscapes/Soft", "Portraits/Dark"},
         {"Landscapes__Hill.f1s", "Landscapes__Soft.f1s", "Mine.f1s", "Portraits__Dark.f1s"},
         3},
        {"user setting onto a setting of another category",
         false,
         "Portraits/Soft",
         "Landscapes/Hill",
         Reached::kDropped,
         {"Mine", "Landscapes/Hill", "Landscapes/Soft", "Portraits/Dark"},
         {"Landscapes__Hill.f1s", "Landscapes__Soft.f1s", "Mine.f1s", "Portraits__Dark.f1s"},
         3},
        {"user setting onto empty space",
         false,
         "Portraits/Soft",
         "",
         Reached::kDropped,
         {"Mine", "Soft", "Landscapes/Hill", "Portraits/Dark"},
         {"Landscapes__Hill.f1s", "Mine.f1s", "Portraits__Dark.f1s", "Soft.f1s"},
         3},
        {"user setting onto a top-level setting",
         false,
         "Portraits/Soft",
         "Mine",
         Reached::kDropped,
         {"Mine", "Soft", "Landscapes/Hill", "Portraits/Dark"},
         {"Landscapes__Hill.f1s", "Mine.f1s", "Portraits__Dark.f1s", "Soft.f1s"},
         3},
        {"user setting onto its own category", false, "Portraits/Soft", "Portraits/",
         Reached::kRefusedWhileMoving, listing, files, 0},
        {"user setting onto a setting of its category", false, "Portraits/Soft", "Portraits/Dark",
         Reached::kRefusedWhileMoving, listing, files, 0},
        {"top-level user setting onto empty space", false, "Mine", "", Reached::kRefusedWhileMoving,
         listing, files, 0},
        {"factory setting onto empty space", true, "Warm/Glow", "", Reached::kDropped,
         listing + QStringList{"Warm/Glow"}, files + QStringList{"Warm__Glow.f1s"}, 20},
        {"factory setting onto a user category",
         true,
         "Warm/Glow",
         "Portraits/",
         Reached::kDropped,
         {"Mine", "Landscapes/Hill", "Portraits/Dark", "Portraits/Glow", "Portraits/Soft"},
         {"Landscapes__Hill.f1s", "Mine.f1s", "Portraits__Dark.f1s", "Portraits__Glow.f1s",
          "Portraits__Soft.f1s"},
         20},
        {"top-level factory setting onto a top-level setting",
         true,
         "Plain",
         "Mine",
         Reached::kDropped,
         {"Mine", "Plain", "Landscapes/Hill", "Portraits/Dark", "Portraits/Soft"},
         QStringList{"Landscapes__Hill.f1s", "Mine.f1s", "Plain.f1s", "Portraits__Dark.f1s",
                     "Portraits__Soft.f1s"},
         21},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings files and trees back to the start, since the drop of the round before may have
        // moved a setting.
        SetUp();
        // No setting here has density 0, so a 0 after the drop means that nothing was loaded.
        Live().SetParameter(kDensity, 0);
        DropTree& origin = c.fromFactory ? *factoryTree : *userTree;
        std::unique_ptr<QMimeData> const data(Data(Dragged(origin, c.dragged)));
        Reached const reached = Offer(*userTree, &origin, *data, Place(*userTree, c.target));
        EXPECT_STREQ(Name(reached), Name(c.reached));
        EXPECT_EQ(Listing(*userTree), c.listing);
        EXPECT_EQ(UserFiles(), c.files);
        EXPECT_TRUE(prompts.asked.isEmpty());
        // The dropped setting is selected a moment after the drop, not during it; reading the
        // density before this would be too early.
        ASSERT_TRUE(SelectionsMade(*userTree));
        EXPECT_EQ(Live().GetParameter<int>(kDensity), c.density);
        if (c.density != 0) {
            // The last part of the path is the name: "Portraits/Soft" gives Soft, and "Plain"
            // stays Plain.
            EXPECT_TRUE(Shown(userTree->currentItem()).endsWith(c.dragged.section('/', -1)));
        }
        // A factory setting is copied and never moved, so its tree looks the same after every
        // round.
        EXPECT_EQ(Listing(*factoryTree), (QStringList{"Plain", "Warm/Glow"}));
        // The trees go first, then the folder they show, so that files added in this round do not
        // reach the next.
        TearDown();
        QDir(UserFolder()).removeRecursively();
    }
}

TEST_F(SettingDragDrop, ACopyKeepsEveryLocaleOnlyInACategoryOfItsOwnName) {
    std::unique_ptr<QMimeData> const data(Data(Dragged(*factoryTree, "Warm/Glow")));
    // Empty space gives a factory setting no new category, so it keeps Warm and all its locales,
    // and the file is named Warm__Glow.
    ASSERT_EQ(Offer(*userTree, factoryTree.get(), *data, Place(*userTree, "")), Reached::kDropped);
    FilterParametersMap kept;
    ASSERT_TRUE(XMLSettingReader().ReadSettingsFromFile(User("Warm__Glow.f1s"), kept));
    EXPECT_EQ(kept.map.value("SEls"_key).toMap(),
              (QVariantMap{{"en_US", "Glow"}, {"de_DE", "Glut"}}));

    // The new category has a name in one language only. The copy is therefore cut down to en_US:
    // the German Glut is gone, and the category reads Landscapes.
    ASSERT_EQ(Offer(*userTree, factoryTree.get(), *data, Place(*userTree, "Landscapes/")),
              Reached::kDropped);
    FilterParametersMap moved;
    ASSERT_TRUE(XMLSettingReader().ReadSettingsFromFile(User("Landscapes__Glow.f1s"), moved));
    EXPECT_EQ(moved.map.value("SEls"_key).toMap(), (QVariantMap{{"en_US", "Glow"}}));
    EXPECT_EQ(moved.map.value("SElc"_key).toMap(), (QVariantMap{{"en_US", "Landscapes"}}));
    EXPECT_EQ(moved.map.value("SEld"_key).toMap(), (QVariantMap{{"en_US", "Evening"}}));
    // Both copies are called Glow now, so the category is needed to find the right row.
    EXPECT_EQ(userTree->FindSettingItem(userTree.get(), "Glow", "Landscapes")->toolTip(0),
              "Evening");
}

TEST_F(SettingDragDrop, DroppingOverASettingOfTheSameNameAsksFirst) {
    // Density 99 differs from the 20 of the dragged setting, which shows later whose values the
    // file holds.
    WriteSetting(UserFolder(), "Portraits__Glow.f1s", Setting("Glow", "Portraits", 99));
    // The file was added after the tree was built, so the list is read again and its categories
    // opened for Place().
    userTree->PopulateList();
    userTree->expandAll();
    QByteArray const before = ReadBytes(User("Portraits__Glow.f1s"));
    std::unique_ptr<QMimeData> const data(Data(Dragged(*factoryTree, "Warm/Glow")));
    // With No as the answer, the file must stay the same to the last byte.
    prompts.answers = {false};
    Offer(*userTree, factoryTree.get(), *data, Place(*userTree, "Portraits/"));
    EXPECT_EQ(prompts.asked, QStringList{" 'Glow' already exists. Would you like to replace it? "
                                         "This operation cannot be undone"});
    EXPECT_EQ(ReadBytes(User("Portraits__Glow.f1s")), before);

    prompts.answers = {true};
    // The same data serves a second time, as an offer does not use it up.
    Offer(*userTree, factoryTree.get(), *data, Place(*userTree, "Portraits/"));
    FilterParametersMap replaced;
    ASSERT_TRUE(XMLSettingReader().ReadSettingsFromFile(User("Portraits__Glow.f1s"), replaced));
    EXPECT_EQ(replaced.map.value(kDensity).toInt(), 20);
    // The replaced setting must appear once, not next to its old row.
    EXPECT_EQ(Listing(*userTree).count("Portraits/Glow"), 1);
}

// The file name comes from the name stored in the file; a write that fails
// (a file name too long) leaves the moved setting where it was.
TEST_F(SettingDragDrop, AFailedWriteLeavesTheDraggedSettingInPlace) {
    // 300 characters are more than the 255 that common file systems allow for a file name. The
    // setting can still be stored, because the file it starts in has a short name.
    QString const tooLong(300, 'x');
    WriteSetting(UserFolder(), "Long.f1s", Setting(tooLong, "Portraits", 8));
    userTree->PopulateList();
    userTree->expandAll();
    QStringList const listing = Listing(*userTree);
    // Written out by hand in the form that Dragged() gives.
    QString const text = "User*!*Portraits*!*" + tooLong + "*!*" + User("Long.f1s");
    std::unique_ptr<QMimeData> const data(Data(text));
    // The drop counts as accepted even though the write fails; the failure shows in the message
    // and in the unchanged files.
    EXPECT_EQ(Offer(*userTree, userTree.get(), *data, Place(*userTree, "Landscapes/")),
              Reached::kDropped);
    EXPECT_EQ(prompts.told, QStringList{"critical: The file could not be written\n\n"
                                        "The setting was left as it was."});
    EXPECT_TRUE(QFile::exists(User("Long.f1s")));
    EXPECT_EQ(Listing(*userTree), listing);

    // A file named against the rule moves under the name it holds.
    WriteSetting(UserFolder(), "odd name.f1s", Setting("Stone", "Portraits", 9));
    // Rows exist only for files that were there when the list was last read.
    userTree->PopulateList();
    userTree->expandAll();
    std::unique_ptr<QMimeData> const odd(Data(Dragged(*userTree, "Portraits/Stone")));
    // The move takes Stone from inside the file, so the result is Landscapes__Stone and the oddly
    // named file goes.
    EXPECT_EQ(Offer(*userTree, userTree.get(), *odd, Place(*userTree, "Landscapes/")),
              Reached::kDropped);
    EXPECT_FALSE(QFile::exists(User("odd name.f1s")));
    EXPECT_TRUE(QFile::exists(User("Landscapes__Stone.f1s")));
}

// Another program can offer the same format and name any file, which a move
// would delete: such drops, and drops on the factory tree, change nothing.
TEST_F(SettingDragDrop, DropsFromElsewhereAreRefused) {
    // Lies outside both settings folders, so the file in it stands for one that a drop must never
    // touch.
    QTemporaryDir elsewhere;
    QString const victim = elsewhere.filePath("Victim.f1s");
    WriteSetting(elsewhere.path(), "Victim.f1s", Setting("Victim", "", 1));
    QString const soft = Dragged(*userTree, "Portraits/Soft");
    QString const glow = Dragged(*factoryTree, "Warm/Glow");
    QObject stranger;
    // The refusals come in three steps. A source that is no settings tree is stopped on entering,
    // and the factory tree as a target while moving. What the text claims is judged on dropping:
    // the origin must fit the source tree, and the file must lie in the user's folder. The path
    // with dot segments begins with that folder and then climbs out of it, so comparing the
    // beginnings of the two paths would not be enough.
    struct Case {
        char const* what;
        DropTree* target;
        QObject* source;
        QString text;
        Reached reached;
    } const cases[] = {
        {"another program's drag", userTree.get(), nullptr, soft, Reached::kRefusedOnEntering},
        {"an object that is no settings tree", userTree.get(), &stranger, soft,
         Reached::kRefusedOnEntering},
        {"a user file outside the settings folder", userTree.get(), userTree.get(),
         "User*!* *!*Victim*!*" + victim, Reached::kDropRefused},
        {"a factory file named as a user setting", userTree.get(), userTree.get(),
         "User*!*Warm*!*Glow*!*" + FactoryFolder() + "/Warm__Glow.f1s", Reached::kDropRefused},
        {"a folder's own path through dot segments", userTree.get(), userTree.get(),
         "User*!* *!*Victim*!*" + UserFolder() + "/../../../../" +
             QDir(QDir::rootPath()).relativeFilePath(victim),
         Reached::kDropRefused},
        {"a user setting said to come from the factory tree", userTree.get(), userTree.get(),
         "Factory*!*Portraits*!*Soft*!*" + User("Portraits__Soft.f1s"), Reached::kDropRefused},
        {"a factory setting from the user tree", userTree.get(), userTree.get(), glow,
         Reached::kDropRefused},
        {"a name holding the separator", userTree.get(), userTree.get(),
         "User*!*Portraits*!*So*!*ft*!*" + User("Portraits__Soft.f1s"), Reached::kDropRefused},
        {"a drop on the factory tree", factoryTree.get(), userTree.get(), soft,
         Reached::kRefusedWhileMoving},
    };
    // Taken once before the loop: since every case must change nothing, all of them are compared
    // with the same state.
    QStringList const listing = Listing(*userTree);
    QStringList const files = UserFiles();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMimeData> const data(Data(c.text));
        EXPECT_STREQ(Name(Offer(*c.target, c.source, *data, Place(*userTree, "Landscapes/"))),
                     Name(c.reached));
        // Delivered regardless of what entering and moving said.
        QDropEvent drop(Place(*userTree, "Landscapes/"), Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        // The drop handler has to refuse by itself and may not rely on the handlers before it.
        c.target->dropEvent(&drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_EQ(Listing(*userTree), listing);
        EXPECT_EQ(UserFiles(), files);
        EXPECT_TRUE(prompts.asked.isEmpty());
    }

    // Files dragged from a file manager carry no setting data.
    QMimeData files_;
    files_.setUrls({QUrl::fromLocalFile(User("Mine.f1s"))});
    // Without setting data the offer ends on entering, whether the source is unknown or the user
    // tree itself.
    EXPECT_EQ(Offer(*userTree, nullptr, files_, Place(*userTree, "")), Reached::kRefusedOnEntering);
    EXPECT_EQ(Offer(*userTree, userTree.get(), files_, Place(*userTree, "")),
              Reached::kRefusedOnEntering);
}

TEST_F(SettingDragDrop, AShortMoveStartsNoDragAndARightPressSelectsNothing) {
    QPoint const place = Place(*userTree, "Mine");
    // Sends a mouse event straight to the viewport, where the tree gets its mouse input, and
    // returns once it has been handled.
    auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons held) {
        QMouseEvent event(type, at, userTree->viewport()->mapToGlobal(at), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(userTree->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, place, Qt::RightButton, Qt::RightButton);
    // A right press must not select, because selecting a setting also loads it.
    EXPECT_EQ(userTree->currentItem(), nullptr);
    send(QEvent::MouseButtonRelease, place, Qt::RightButton, Qt::NoButton);

    send(QEvent::MouseButtonPress, place, Qt::LeftButton, Qt::LeftButton);
    // The distance has to be exceeded, not just reached: with a start distance of 10, a move by 10
    // pixels starts nothing and one by 11 starts a drag.
    send(QEvent::MouseMove, place + QPoint(QApplication::startDragDistance(), 0), Qt::NoButton,
         Qt::LeftButton);
    EXPECT_TRUE(userTree->findChildren<QDrag*>().isEmpty());
    send(QEvent::MouseMove, place + QPoint(QApplication::startDragDistance() + 1, 0), Qt::NoButton,
         Qt::LeftButton);
    // A QDrag is a child of the object that starts it, so it can be found and counted below the
    // tree.
    EXPECT_EQ(userTree->findChildren<QDrag*>().size(), 1) << "a drag started";
    send(QEvent::MouseButtonRelease, place, Qt::LeftButton, Qt::NoButton);
}

}  // namespace
}  // namespace settings_test
