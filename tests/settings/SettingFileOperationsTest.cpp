/*
 * Drives the settings tree the way a user would, through its context menu and save command, and
 * checks the files, the tree's items and the live parameters after each operation. The fixture
 * writes settings to a folder, builds a tree over them and scripts the answers to dialogs and
 * questions, so each test prepares its answers before it triggers an action. Messages and
 * questions are recorded and compared word for word. Further tests put a small script in place of
 * the mail program and read back the UTF-16 list written from the factory tree.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "framework/SettingFilePath.h"
#include "settings/ScriptedPrompts.h"
#include "settings/SettingsTestKit.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace settings_test {
namespace {

QString const kTooLong(300, 'x');  // no file system takes such a file name

// A failed read is recorded as a test failure but doesn't stop the test; the caller then gets
// whatever the reader left in the set.
FilterParametersMap Read(QString const& path) {
    FilterParametersMap set;
    EXPECT_TRUE(XMLSettingReader().ReadSettingsFromFile(path, set)) << path.toStdString();
    return set;
}

// The names are kept as a map from locale to text, so a test can tell whether an edit kept or
// dropped the other languages. A missing key gives an empty map.
QVariantMap Names(FilterParametersMap const& set) {
    return set.map.value("SEls"_key).toMap();
}

// The user tree over a folder with a few settings, shown so that its items
// have places; the questions are answered by the test.
class SettingFileOperations : public SettingsTest {
protected:
    // The files have to exist before the tree is made, because nothing later in this method asks
    // it to read the folder. The densities 3, 4 and 7 differ so that a test can tell which setting
    // ended up in a file. Only Soft has a second locale.
    void SetUp() override {
        FilterParametersMap soft = Setting("Soft", "Portraits", 3, "Warm skin");
        soft.map["SEls"_key] = QVariantMap{{"en_US", "Soft"}, {"de_DE", "Weich"}};
        soft.map["SElc"_key] = QVariantMap{{"en_US", "Portraits"}, {"de_DE", "Bildnisse"}};
        WriteSetting(UserFolder(), "Portraits__Soft.f1s", soft);
        WriteSetting(UserFolder(), "Portraits__Dark.f1s", Setting("Dark", "Portraits", 4));
        WriteSetting(UserFolder(), "Mine.f1s", Setting("Mine", "", 7));
        tree = std::make_unique<SettingsTreeWidget>(kUserSettings);
        tree->resize(300, 400);
        // An item inside a collapsed category has no visible rectangle, so Place could not aim an
        // event at it.
        tree->expandAll();
        tree->show();
        // The counters are connected after the tree is built, so they count only what the test
        // itself causes.
        QObject::connect(scope->live, &GeneralFilter::newSettingLoaded, [this] { ++loads; });
        QObject::connect(tree.get(), &SettingsTreeWidget::AddUndoStep, [this] { ++undoSteps; });
    }
    // Members are destroyed in reverse order of declaration, which would leave the tree for last,
    // after the prompts and counters. Resetting it here destroys it while they still exist.
    void TearDown() override { tree.reset(); }

    QString User(QString const& file) const { return UserFolder() + "/" + file; }
    // Takes the category first, in the order of the tree's path, whereas FindSettingItem wants the
    // name first.
    QTreeWidgetItem* Item(QString const& category, QString const& name) const {
        return SettingsTreeWidget::FindSettingItem(tree.get(), name, category);
    }
    // The fallback point lies near the bottom of the 300 by 400 tree, below its few rows. The
    // result is in viewport coordinates, which is why the events are sent to the viewport.
    QPoint Place(QTreeWidgetItem const* item) const {
        return item ? tree->visualItemRect(item).center() : QPoint(150, 390);
    }

    // Opens the context menu over the item (null: empty space) and chooses
    // the entry, or nothing; the entries the menu offered. With a file name
    // the menu is painted into it.
    QStringList Menu(QTreeWidgetItem const* item, QString const& entry,
                     QString const& png = QString()) {
        // The list is shared with the timer's callback, so it stays alive however late that
        // callback runs.
        auto entries = std::make_shared<QStringList>();
        // Queued before the event is sent, since a menu that runs its own event loop would hold up
        // sendEvent until it closes. The callback then fires inside that loop. When no menu is
        // open it returns at once and the list stays empty, which is how tests recognise that
        // nothing was offered.
        QTimer::singleShot(0, [entries, entry, png] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            if (!png.isEmpty()) {
                EXPECT_TRUE(menu->grab().save(velmo::test::OutputPath(png)));
            }
            QAction* chosen = nullptr;
            for (QAction* const action : menu->actions()) {
                *entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == entry) chosen = action;
            }
            // The menu is closed first so that no popup is open while the chosen entry shows its
            // dialogs. The trigger call runs the entry inside this callback, so its work is done
            // by the time Menu returns.
            menu->close();
            if (chosen) chosen->trigger();
        });
        QPoint const place = Place(item);
        QContextMenuEvent event(QContextMenuEvent::Mouse, place,
                                tree->viewport()->mapToGlobal(place));
        QApplication::sendEvent(tree->viewport(), &event);
        // Lets the timer fire when sendEvent came back without running an event loop, as it does
        // when no menu opens.
        QCoreApplication::processEvents();
        return *entries;
    }

    // Answers the properties dialog with a name, a category (none when
    // empty; an existing one when listed, else a new one) and a description,
    // remembering what it opened with.
    void Answer(QString const& name, QString const& category, QString const& description) {
        // The texts are captured by copy because the dialog opens long after Answer has returned.
        // The hook stays in place, so one call serves several dialogs until it is replaced.
        prompts.fillProperties = [=, this](EditSettingsDlg& d) {
            // Recorded before any field is changed. The category is read from the field that
            // belongs to the checked radio button, so the list also shows which choice the dialog
            // started with.
            opened = QStringList{d.nameEdit->text(),
                                 d.noneRadio->isChecked()       ? QString()
                                 : d.existingRadio->isChecked() ? d.categoryCombo->currentText()
                                                                : d.newCategoryEdit->text(),
                                 d.descriptionEdit->toPlainText()};
            d.nameEdit->setText(name);
            // findText gives -1 for a category the combo box lacks, and 0 is a valid first entry,
            // hence the test for >= 0 below. The empty category is handled before the index is
            // looked at.
            int const listed = d.categoryCombo->findText(category);
            if (category.isEmpty()) {
                d.noneRadio->setChecked(true);
            } else if (listed >= 0) {
                d.existingRadio->setChecked(true);
                d.categoryCombo->setCurrentIndex(listed);
            } else {
                d.newRadio->setChecked(true);
                d.newCategoryEdit->setText(category);
            }
            d.descriptionEdit->setPlainText(description);
            // Accepting comes last, when every field already holds its answer.
            d.accept();
        };
    }

    std::unique_ptr<SettingsTreeWidget> tree;
    ScriptedPrompts prompts;
    // Name, category and description as the last answered dialog showed them; empty until one has
    // opened.
    QStringList opened;
    int loads = 0;
    int undoSteps = 0;
};

// The leading space is part of the expected text. Saving and exporting ask with the same words.
QString const kReplaceSoft =
    " 'Soft' already exists. Would you like to replace it? This operation cannot be undone";
// The prefix up to the colon gives the kind of message; "warning: " and "information: " appear in
// the same place further down.
QString const kUnwritable = "critical: The file could not be written";
// Editing adds this second paragraph, since there an existing setting was at stake; a failed save
// shows only the first.
QString const kUnwritableKept = kUnwritable + "\n\nThe setting was left as it was.";

// A category row and empty space offer no menu at all, which shows as an empty list. The picture
// is saved only for the first menu.
TEST_F(SettingFileOperations, TheMenuOffersFourEntriesOnUserSettingsOnly) {
    QStringList const entries{"Delete", "Send By E-Mail", "Export", "-",
                              "Edit Name, Category, or Comment"};
    EXPECT_EQ(Menu(Item("Portraits", "Soft"), "", "settings_context_menu.png"), entries);
    EXPECT_EQ(Menu(Item("", "Mine"), ""), entries);
    EXPECT_EQ(Menu(tree->findItems("Portraits", Qt::MatchExactly).front(), ""), QStringList());
    EXPECT_EQ(Menu(nullptr, ""), QStringList());

    SettingsTreeWidget factory(kFactorySettings);
    factory.AddNewItem("Warm", "", "/f/Warm.f1s", "");
    factory.resize(300, 400);
    factory.show();
    QPoint const place = factory.visualItemRect(factory.topLevelItem(0)).center();
    bool menuOpened = false;
    // Closing the popup keeps an unexpected menu from blocking the test, which then fails on the
    // flag instead. The flag can be captured by reference because processEvents below runs the
    // timer before the flag goes out of scope.
    QTimer::singleShot(0, [&menuOpened] {
        if (QWidget* const popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, place, place);
    QApplication::sendEvent(factory.viewport(), &event);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menuOpened);
}

// Making an item current loads its setting, so a right press meant for the context menu must not
// change the current item or the live parameters.
TEST_F(SettingFileOperations, ARightPressSelectsNothing) {
    QPoint const place = Place(Item("", "Mine"));
    QMouseEvent press(QEvent::MouseButtonPress, place, tree->viewport()->mapToGlobal(place),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_EQ(loads, 0);
}

// The live name, category and en_US description are what the dialog opens with; its answers then
// replace them. Density 42 differs from the values on disk, so finding it in the new file proves
// that the live set was written. The new item becomes current without a load, because the live set
// already holds its values.
TEST_F(SettingFileOperations, SavingWritesTheLiveSetUnderTheNameGivenAndSelectsItUnloaded) {
    Live().SetParameter(kDensity, 42);
    Live().SetParameter("SEna"_key, QStringLiteral("Soft"));
    Live().SetParameter("SEca"_key, QStringLiteral("Portraits"));
    Live().SetParameter("SEld"_key, QVariantMap{{"en_US", "Warm skin"}});
    Answer("Fresh", "Mood", "Calm");
    tree->onSaveCurrentSetting();
    EXPECT_EQ(opened, (QStringList{"Soft", "Portraits", "Warm skin"}));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(prompts.told.isEmpty());

    FilterParameters const saved = Read(User("Mood__Fresh.f1s"));
    EXPECT_EQ(saved.GetParameter<int>(kDensity), 42);
    EXPECT_EQ(Names(saved), (QVariantMap{{"en_US", "Fresh"}}));
    EXPECT_EQ(saved.map.value("SEld"_key).toMap(), (QVariantMap{{"en_US", "Calm"}}));
    EXPECT_EQ(Listing(*tree),
              (QStringList{"Mine", "Mood/Fresh", "Portraits/Dark", "Portraits/Soft"}));
    // The live set carries the new name without a reload.
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "Fresh");
    EXPECT_EQ(Live().GetParameter<QString>("SEca"_key), "Mood");
    EXPECT_EQ(loads, 0);
    ASSERT_TRUE(SelectionsMade(*tree));
    EXPECT_EQ(Shown(tree->currentItem()), "Mood/Fresh");
    EXPECT_EQ(undoSteps, 0);
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 42);
}

// Soft starts with density 3. Refusing must leave its bytes untouched; accepting puts the live 42
// into the same file without adding a second item.
TEST_F(SettingFileOperations, SavingOverAUserSettingAsksFirst) {
    QByteArray const before = ReadBytes(User("Portraits__Soft.f1s"));
    Live().SetParameter(kDensity, 42);
    Answer("Soft", "Portraits", "");
    prompts.answers = {false};
    tree->onSaveCurrentSetting();
    EXPECT_EQ(prompts.asked, QStringList{kReplaceSoft});
    EXPECT_EQ(ReadBytes(User("Portraits__Soft.f1s")), before);

    prompts.answers = {true};
    tree->onSaveCurrentSetting();
    EXPECT_EQ(Read(User("Portraits__Soft.f1s")).map.value(kDensity).toInt(), 42);
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Portraits/Dark", "Portraits/Soft"}));

    // The same name in another category is another file: nothing to ask.
    prompts.asked.clear();
    Answer("Mine", "Portraits", "");
    tree->onSaveCurrentSetting();
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(QFile::exists(User("Portraits__Mine.f1s")));
    EXPECT_TRUE(QFile::exists(User("Mine.f1s")));
}

// The live set takes the new name only once the file is written, so after a failure it still says
// "Before". The three files counted are those from SetUp.
TEST_F(SettingFileOperations, AFailedSaveTellsAndAddsNothing) {
    Live().SetParameter("SEna"_key, QStringLiteral("Before"));
    Answer(kTooLong, "", "");
    tree->onSaveCurrentSetting();
    EXPECT_EQ(prompts.told, QStringList{kUnwritable});
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Portraits/Dark", "Portraits/Soft"}));
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "Before");
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files).size(), 3);

    Answer("Ok", "", "");  // a cancelled dialog changes nothing either
    prompts.fillProperties = [](EditSettingsDlg& d) { d.reject(); };
    tree->onSaveCurrentSetting();
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files).size(), 3);
}

// A new category means a new path, so the edit writes Landscapes__Soft.f1s and removes the old
// file. The German name goes too, although the name itself was not changed. Unlike saving, editing
// loads the result: the live density becomes 3 and one load is counted.
TEST_F(SettingFileOperations, EditingMovesTheSettingAndLoadsIt) {
    Answer("Soft", "Landscapes", "Warm skin");
    Menu(Item("Portraits", "Soft"), "Edit Name, Category, or Comment");
    EXPECT_EQ(opened, (QStringList{"Soft", "Portraits", "Warm skin"}));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(User("Portraits__Soft.f1s")));
    FilterParameters const moved = Read(User("Landscapes__Soft.f1s"));
    EXPECT_EQ(moved.GetParameter<int>(kDensity), 3);
    EXPECT_EQ(Names(moved), (QVariantMap{{"en_US", "Soft"}})) << "other locales are dropped";
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Landscapes/Soft", "Portraits/Dark"}));
    ASSERT_TRUE(SelectionsMade(*tree));
    EXPECT_EQ(Shown(tree->currentItem()), "Landscapes/Soft");
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 3);
    EXPECT_EQ(loads, 1);
}

// With name and category unchanged, the target is the setting's own file, so its existence raises
// no question. The description changes while the German name survives, and the item's tooltip
// follows.
TEST_F(SettingFileOperations, EditingOnlyTheDescriptionKeepsEveryLocaleAndAsksNothing) {
    Answer("Soft", "Portraits", "Golden hour");
    Menu(Item("Portraits", "Soft"), "Edit Name, Category, or Comment");
    EXPECT_TRUE(prompts.asked.isEmpty());
    FilterParameters const edited = Read(User("Portraits__Soft.f1s"));
    EXPECT_EQ(Names(edited), (QVariantMap{{"en_US", "Soft"}, {"de_DE", "Weich"}}));
    EXPECT_EQ(edited.map.value("SEld"_key).toMap().value("en_US"), "Golden hour");
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Portraits/Dark", "Portraits/Soft"}));
    EXPECT_EQ(Item("Portraits", "Soft")->toolTip(0), "Golden hour");
}

// Refusing leaves both files byte for byte. After accepting, Portraits__Dark.f1s holds Mine's
// density 7 instead of 4, and Mine's own file and item are gone, so two settings remain.
TEST_F(SettingFileOperations, EditingOntoAnotherSettingAsksAndNoKeepsBoth) {
    QByteArray const mine = ReadBytes(User("Mine.f1s"));
    QByteArray const dark = ReadBytes(User("Portraits__Dark.f1s"));
    Answer("Dark", "Portraits", "");
    prompts.answers = {false};
    Menu(Item("", "Mine"), "Edit Name, Category, or Comment");
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(ReadBytes(User("Mine.f1s")), mine);
    EXPECT_EQ(ReadBytes(User("Portraits__Dark.f1s")), dark);
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Portraits/Dark", "Portraits/Soft"}));

    prompts.answers = {true};
    Menu(Item("", "Mine"), "Edit Name, Category, or Comment");
    EXPECT_FALSE(QFile::exists(User("Mine.f1s")));
    EXPECT_EQ(Read(User("Portraits__Dark.f1s")).map.value(kDensity).toInt(), 7);
    EXPECT_EQ(Listing(*tree), (QStringList{"Portraits/Dark", "Portraits/Soft"}));
}

// The old file may go only after the new one has been written, so a failed write must leave both
// file and item in place.
TEST_F(SettingFileOperations, AFailedEditKeepsTheSettingAsItWas) {
    QByteArray const before = ReadBytes(User("Portraits__Soft.f1s"));
    Answer(kTooLong, "Portraits", "");
    Menu(Item("Portraits", "Soft"), "Edit Name, Category, or Comment");
    EXPECT_EQ(prompts.told, QStringList{kUnwritableKept});
    EXPECT_EQ(ReadBytes(User("Portraits__Soft.f1s")), before);
    EXPECT_EQ(Listing(*tree), (QStringList{"Mine", "Portraits/Dark", "Portraits/Soft"}));
}

TEST_F(SettingFileOperations, AnUnreadableSettingIsNotRewrittenByAnEdit) {
    // Damaged after the tree was filled, so the item is still listed although its file no longer
    // parses.
    WriteBytes(User("Mine.f1s"), "<setting");
    bool dialogOpened = false;
    prompts.fillProperties = [&dialogOpened](EditSettingsDlg& d) {
        dialogOpened = true;
        d.accept();
    };
    Menu(Item("", "Mine"), "Edit Name, Category, or Comment");
    EXPECT_FALSE(dialogOpened);
    // An assertion that ends the test, because front() below must not be called on an empty list.
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_TRUE(prompts.told.front().startsWith(
        "critical: The setting \"Mine\" cannot be edited: its file is missing, damaged"));
    EXPECT_EQ(ReadBytes(User("Mine.f1s")), "<setting");
}

TEST_F(SettingFileOperations, DeletingAsksThenRemovesTheFileItsItemAndAnEmptyCategory) {
    prompts.answers = {false};
    Menu(Item("", "Mine"), "Delete");
    EXPECT_EQ(
        prompts.asked,
        QStringList{"Are you sure you want to delete 'Mine'? This operation cannot be undone"});
    EXPECT_TRUE(QFile::exists(User("Mine.f1s")));

    // One answer for each of the three deletions. Removing Soft leaves Portraits with Dark in it;
    // removing Dark empties the category, which must vanish as well, so no top-level item is left.
    prompts.answers = {true, true, true};
    Menu(Item("", "Mine"), "Delete");
    Menu(Item("Portraits", "Soft"), "Delete");
    Menu(Item("Portraits", "Dark"), "Delete");
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(SettingFileOperations, DeletingTheLoadedSettingLeavesTheLiveParameters) {
    // Making the item current loads it, which puts Mine's name and density 7 into the live set.
    // Deleting the file afterwards must not undo that.
    tree->setCurrentItem(Item("", "Mine"));
    prompts.answers = {true};
    Menu(Item("", "Mine"), "Delete");
    EXPECT_EQ(Live().GetParameter<QString>("SEna"_key), "Mine");
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 7);
    // The tree no longer points at the item it took out.
    tree->setCurrentItem(nullptr);
    tree->movetoNextSetting();
    EXPECT_EQ(Shown(tree->currentItem()), "(none)");
}

TEST_F(SettingFileOperations, ExportingCopiesTheFileAndRemembersTheFolder) {
    QTemporaryDir exports;
    prompts.folder = exports.path();
    QString const target = exports.filePath("Portraits__Soft.f1s");
    Menu(Item("Portraits", "Soft"), "Export");
    // No folder is remembered yet, so the first export starts in the documents folder.
    EXPECT_EQ(prompts.folderStarts,
              QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)});
    EXPECT_EQ(ReadBytes(target), ReadBytes(User("Portraits__Soft.f1s")));
    EXPECT_EQ(prompts.told,
              QStringList{"information: The setting file was exported successfully."});
    EXPECT_EQ(QSettings().value("FilterDialog/Minimal/Export Folder").toString(), exports.path());

    // The next export starts there and asks before replacing.
    WriteBytes(target, "older export");
    prompts.answers = {false};
    Menu(Item("Portraits", "Soft"), "Export");
    // value(1) is the start folder of the second export; it gives an empty string rather than
    // failing if there was none.
    EXPECT_EQ(prompts.folderStarts.value(1), exports.path());
    EXPECT_EQ(prompts.asked, QStringList{kReplaceSoft});
    EXPECT_EQ(ReadBytes(target), "older export");
    prompts.answers = {true};
    Menu(Item("Portraits", "Soft"), "Export");
    EXPECT_EQ(ReadBytes(target), ReadBytes(User("Portraits__Soft.f1s")));

    prompts.told.clear();
    // This folder doesn't exist, so the copy fails, yet the choice is remembered: the folder is
    // stored whether or not the export succeeds.
    prompts.folder = exports.filePath("missing/folder");
    Menu(Item("Portraits", "Soft"), "Export");
    EXPECT_EQ(prompts.told, QStringList{"warning: The setting file could not be exported."});
    EXPECT_EQ(QSettings().value("FilterDialog/Minimal/Export Folder").toString(), prompts.folder);

    prompts.told.clear();
    // An empty folder stands for a cancelled dialog. It brings no message and must not overwrite
    // the remembered folder.
    prompts.folder.clear();  // cancelled
    Menu(Item("Portraits", "Soft"), "Export");
    EXPECT_TRUE(prompts.told.isEmpty());
    EXPECT_EQ(QSettings().value("FilterDialog/Minimal/Export Folder").toString(),
              exports.filePath("missing/folder"));
}

// Source and target are the same file here, so replacing the target would destroy the setting. The
// prepared yes shows that the case is caught before any question is asked.
TEST_F(SettingFileOperations, ExportingIntoItsOwnFolderKeepsTheSetting) {
    QByteArray const before = ReadBytes(User("Portraits__Soft.f1s"));
    prompts.folder = UserFolder();
    prompts.answers = {true};
    Menu(Item("Portraits", "Soft"), "Export");
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.told,
              QStringList{"information: The setting file is already in this folder."});
    EXPECT_EQ(ReadBytes(User("Portraits__Soft.f1s")), before);
}

// A stand-in for xdg-email that writes its arguments, one per line, into
// the file the variable names.
class Mailing : public SettingFileOperations {
protected:
    void SetUp() override {
        SettingFileOperations::SetUp();
        // The name must match the program the tree starts, because it is looked up through PATH.
        // The script writes to a .part file and renames it, so a file under the final name is
        // complete.
        QString const program = bin.filePath("xdg-email");
        WriteBytes(
            program,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MAIL_ARGS.part\"\n"
            "mv \"$MAIL_ARGS.part\" \"$MAIL_ARGS\"\n");
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The stand-in moves its file into place once written.
    QStringList MailArguments() {
        // The mail program is a separate process and may still be running when the menu call
        // returns.
        EXPECT_TRUE(velmo::test::WaitUntil([this] { return QFile::exists(arguments); }));
        // The last line also ends in a newline, which would leave an empty entry at the end. An
        // argument containing a newline would be split in two; the test's arguments have none.
        return QString::fromUtf8(ReadBytes(arguments)).split('\n', Qt::SkipEmptyParts);
    }

    // Must stay declared before arguments, whose initial value is built from it.
    QTemporaryDir bin;
    QString const arguments = bin.filePath("arguments");
};

TEST_F(Mailing, TheSettingFileIsHandedToTheMailProgramAsAnArgumentList) {
    // Blanks, quotes, a dollar sign and a semicolon would be split or expanded by a shell. The
    // path has to arrive as one unchanged argument.
    QString const name = "Crème 'brûlée' $HOME; \"x\"";
    QString const path = User(SettingFileName("", name));
    WriteSetting(UserFolder(), SettingFileName("", name), Setting(name, "", 1));
    // The setting was written after the tree was filled, so the list has to be read again before
    // the item can be found.
    tree->PopulateList();
    framework_test::ScopedEnvironment mailArgs("MAIL_ARGS", arguments.toUtf8());
    framework_test::ScopedEnvironment path_("PATH", (bin.path() + ":/usr/bin:/bin").toUtf8());
    Menu(Item("", name), "Send By E-Mail");
    EXPECT_TRUE(prompts.told.isEmpty()) << prompts.told.join('|').toStdString();
    EXPECT_EQ(MailArguments(),
              (QStringList{"--utf8", "--body",
                           "The setting file '" + path + "' has been attached to this message.",
                           "--attach", path}));
}

TEST_F(Mailing, AMailProgramThatCannotStartIsReported) {
    // This folder is never created, so the program can't be found.
    framework_test::ScopedEnvironment path_("PATH", bin.filePath("nothing").toUtf8());
    Menu(Item("", "Mine"), "Send By E-Mail");
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_TRUE(prompts.told.front().startsWith(
        "critical: Error detected while emailing the setting.\n\nThe mail program could not be "
        "started"))
        << prompts.told.front().toStdString();

    // A setting whose file has gone is not handed over at all.
    prompts.told.clear();
    // The item stays listed because the tree isn't refreshed. PATH is still unusable, so getting
    // the message about the file shows that the file is checked before the program is started.
    QFile::remove(User("Mine.f1s"));
    Menu(Item("", "Mine"), "Send By E-Mail");
    EXPECT_EQ(prompts.told, QStringList{"critical: Error detected while emailing the setting.\n\n"
                                        "Unable to make a reference to the setting file."});
}

class FactoryList : public SettingsTest {};

// Plain has no category and must not appear in the list. Glow is written before Ember but listed
// after it, so the order is by name.
TEST_F(FactoryList, ListsTheFactoryCategoriesAndTheirSettingsInUtf16) {
    WriteSetting(FactoryFolder(), "Plain.f1s", Setting("Plain", "", 1));
    WriteSetting(FactoryFolder(), "Warm__Glow.f1s", Setting("Glow", "Warm", 2));
    WriteSetting(FactoryFolder(), "Warm__Ember.f1s", Setting("Ember", "Warm", 3));
    QTemporaryDir current;
    // The list goes to a relative path, so the test moves into a temporary folder to keep it out
    // of the real working folder.
    QString const before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    SettingsTreeWidget factory(kFactorySettings);
    SettingsTreeWidget user(kUserSettings);
    // The user tree has to go first: after the factory export the file would exist anyway and the
    // check would prove nothing.
    user.ExportSettingsToXML();
    EXPECT_FALSE(QFile::exists("FactorySettingsList.xml")) << "the user tree writes no list";
    factory.ExportSettingsToXML();
    QByteArray const bytes = ReadBytes("FactorySettingsList.xml");
    // Restored before the next assertion that can end the test, so later tests don't start in a
    // deleted folder, but after the read above, which uses a relative path.
    QDir::setCurrent(before);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Skips the byte order mark, the first 16-bit unit, in both the start and the length: 10 bytes
    // are 5 units, of which 4 are text.
    QString const text = QString::fromUtf16(
        reinterpret_cast<char16_t const*>(bytes.constData()) + 1, bytes.size() / 2 - 1);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
    QString compact = text.trimmed();
    // Removes the white space between tags, so the comparison doesn't depend on indentation.
    // Trimming above drops a final line break, which endsWith would otherwise stumble over.
    compact.replace(QRegularExpression(">\\s+<"), "><");
    EXPECT_TRUE(
        compact.endsWith("<list><category name=\"Warm\" "
                         "thumbnailImage=\"../images/icons/thumbnail1.png\">"
                         "<setting name=\"Ember\"/><setting name=\"Glow\"/>"
                         "</category></list>"))
        << compact.toStdString();
}

}  // namespace
}  // namespace settings_test
