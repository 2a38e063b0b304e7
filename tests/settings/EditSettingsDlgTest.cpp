/*
 * Checks how a name, a category and a description enter the properties dialog and come out of it,
 * and how its static helpers replace and delete files. Some cases build the dialog and work its
 * widgets directly; the last ones go through GetSettingNameAndCategory() of the user tree. There
 * ScriptedPrompts takes the user's place: it hands the dialog to fillProperties, which has to
 * finish with accept() or reject(), and returns the dialog's result. Its lists also collect the
 * questions and messages, so nothing waits for a click.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include "settings/EditSettingsDlg.h"
#include "settings/ScriptedPrompts.h"
#include "settings/SettingsTestKit.h"
#include "settings/SettingsTreeWidget.h"
#include "support/OutputPath.h"

namespace settings_test {
namespace {

// Creates a file of one byte, and is true only if the byte was written, so that a case does not go
// on without its file.
bool Touch(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Turns the radio buttons into a word that reads well in a failed comparison; "nothing" means that
// none of them is checked.
QString Choice(EditSettingsDlg const& dialog) {
    if (dialog.noneRadio->isChecked()) return "None";
    if (dialog.existingRadio->isChecked()) return "Existing";
    if (dialog.newRadio->isChecked()) return "New";
    return "nothing";
}

TEST(EditSettingsDlg, OpensWithTheCategoryChoiceItsArgumentsGive) {
    // An empty category gives None, one found in the list gives Existing, and one not found gives
    // New with its text in the edit field. The list shows its first entry even while disabled, and
    // Existing can be chosen only if there are categories at all.
    struct Case {
        QString category;
        QStringList categories;
        QString choice;
        bool listEnabled;
        bool existingEnabled;
        QString listed;
        QString newCategory;
    } const cases[] = {
        {"", {}, "None", false, false, "", ""},
        {"", {"Mood", "Portraits"}, "None", false, true, "Mood", ""},
        {"Portraits", {"Mood", "Portraits"}, "Existing", true, true, "Portraits", ""},
        // Exact comparison: another case is a new category.
        {"portraits", {"Mood", "Portraits"}, "New", false, true, "Mood", "portraits"},
        {"Travel", {}, "New", false, false, "", "Travel"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.category.toStdString() + " in " + c.categories.join(',').toStdString());
        QString name = "Soft";
        QString description = "Warm skin";
        EditSettingsDlg dialog(nullptr, name, c.category, c.categories, description, true);
        EXPECT_EQ(Choice(dialog), c.choice);
        EXPECT_EQ(dialog.categoryCombo->isEnabled(), c.listEnabled);
        EXPECT_EQ(dialog.existingRadio->isEnabled(), c.existingEnabled);
        EXPECT_EQ(dialog.categoryCombo->currentText(), c.listed);
        EXPECT_EQ(dialog.newCategoryEdit->text(), c.newCategory);
        EXPECT_EQ(dialog.newCategoryEdit->isEnabled(), c.choice == "New");
        EXPECT_EQ(dialog.nameEdit->text(), "Soft");
        // The whole name is selected, so typing replaces it at once.
        EXPECT_EQ(dialog.nameEdit->selectedText(), "Soft");
        EXPECT_EQ(dialog.descriptionEdit->toPlainText(), "Warm skin");
        EXPECT_EQ(dialog.windowTitle(), "Settings Properties");
    }
}

TEST(EditSettingsDlg, TheChoiceEnablesItsFieldAndTheCategoryBoxCanBeHidden) {
    QString name = "Soft";
    QString description;
    EditSettingsDlg dialog(nullptr, name, "", {"Mood"}, description, true);
    dialog.newRadio->setChecked(true);
    EXPECT_FALSE(dialog.categoryCombo->isEnabled());
    EXPECT_TRUE(dialog.newCategoryEdit->isEnabled());
    dialog.existingRadio->setChecked(true);
    EXPECT_TRUE(dialog.categoryCombo->isEnabled());
    EXPECT_FALSE(dialog.newCategoryEdit->isEnabled());
    EXPECT_FALSE(dialog.newRadio->isChecked()) << "the choices exclude each other";
    dialog.noneRadio->setChecked(true);
    EXPECT_FALSE(dialog.categoryCombo->isEnabled());
    EXPECT_FALSE(dialog.newCategoryEdit->isEnabled());

    EditSettingsDlg plain(nullptr, name, "", {"Mood"}, description, false);
    // The dialog is never shown, so isVisible() would be false for a box that is not hidden as
    // well; isHidden() tells the two apart.
    EXPECT_TRUE(plain.findChild<QGroupBox*>()->isHidden());
}

TEST(EditSettingsDlg, AnEmptyNameIsRefusedAndBlanksAreAName) {
    ScriptedPrompts prompts;
    QString name = "";
    QString description;
    EditSettingsDlg dialog(nullptr, name, "", {}, description, true);
    dialog.accept();
    // A new dialog already has the result Rejected, so this proves that accept() did not go
    // through; the message below tells why.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompts.told, QStringList{"critical: The Name cannot be empty"});
    // Blanks are not trimmed before the check for an empty name, so three of them pass.
    dialog.nameEdit->setText("   ");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Still the one message of the first attempt.
    EXPECT_EQ(prompts.told.size(), 1);
}

TEST(EditSettingsDlg, IsPaintedToAPicture) {
    QString name = "Soft";
    QString description = "A cool look with strong contrast for city scenes";
    EditSettingsDlg dialog(nullptr, name, "Portraits", {"Landscapes", "Portraits"}, description,
                           true);
    dialog.show();
    // Runs the event loop for 30 ms so that the dialog is laid out and painted before it is
    // grabbed.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    QString const path = velmo::test::OutputPath("settings_properties_dialog.png");
    // Only the saving is checked; the picture itself is there to be looked at.
    EXPECT_TRUE(dialog.grab().save(path)) << path.toStdString();
}

// Gives each test an empty folder, deleted with its contents at the end, and prompts that are
// installed for as long as the fixture lives.
class ReplaceAndDelete : public testing::Test {
protected:
    QTemporaryDir folder;
    ScriptedPrompts prompts;
};

TEST_F(ReplaceAndDelete, CanReplaceAsksOnlyWhenAFileIsThere) {
    QString const path = folder.filePath("Soft.f1s");
    EXPECT_TRUE(EditSettingsDlg::CanReplace(nullptr, path, "Soft"));
    EXPECT_TRUE(prompts.asked.isEmpty());
    ASSERT_TRUE(Touch(path));
    // One answer for each of the next two calls, No first and then Yes. The call made before the
    // file existed asked nothing and would have used none.
    prompts.answers = {false, true};
    EXPECT_FALSE(EditSettingsDlg::CanReplace(nullptr, path, "Soft"));
    EXPECT_TRUE(EditSettingsDlg::CanReplace(nullptr, path, "Soft"));
    EXPECT_EQ(prompts.asked.front(),
              " 'Soft' already exists. Would you like to replace it? This operation cannot be "
              "undone");
    EXPECT_TRUE(QFile::exists(path)) << "asking removes nothing";
}

TEST_F(ReplaceAndDelete, TryToDeleteFileTellsWhatStays) {
    QString const path = folder.filePath("Soft.f1s");
    EXPECT_TRUE(EditSettingsDlg::TryToDeleteFile(nullptr, path)) << "nothing there";
    ASSERT_TRUE(Touch(path));
    EXPECT_TRUE(EditSettingsDlg::TryToDeleteFile(nullptr, path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prompts.told.isEmpty());

    QString const stays = folder.filePath("Folder.f1s");
    // A folder with the file's name exists but cannot be removed as a file, which forces the
    // failure without relying on access rights.
    QDir().mkdir(stays);
    EXPECT_FALSE(EditSettingsDlg::TryToDeleteFile(nullptr, stays));
    EXPECT_EQ(prompts.told, QStringList{"critical: The file \"" + stays +
                                        "\"could not be deleted.\n Please make sure it is "
                                        "writable and that is not opened by another process."});
}

// Stores two settings with a category and one without, before a test builds its tree. The one
// without adds no entry to the categories offered.
class PropertiesQuestion : public SettingsTest {
protected:
    PropertiesQuestion() {
        WriteSetting(UserFolder(), "Portraits__Soft.f1s", NamedSet("Soft", "Portraits"));
        WriteSetting(UserFolder(), "Mood__Dark.f1s", NamedSet("Dark", "Mood"));
        WriteSetting(UserFolder(), "Alone.f1s", NamedSet("Alone"));
    }
    ScriptedPrompts prompts;
};

TEST_F(PropertiesQuestion, GivesTheChosenCategoryTheNameAndTheTrimmedDescription) {
    SettingsTreeWidget tree(kUserSettings);
    QStringList offered;
    struct Case {
        std::function<void(EditSettingsDlg&)> choose;
        QString category;
    } const cases[] = {
        {[](EditSettingsDlg& d) { d.noneRadio->setChecked(true); }, ""},
        {[](EditSettingsDlg& d) {
             d.existingRadio->setChecked(true);
             // The offered list is Mood, Portraits, so index 1 is Portraits.
             d.categoryCombo->setCurrentIndex(1);
         },
         "Portraits"},
        {[](EditSettingsDlg& d) {
             d.newRadio->setChecked(true);
             d.newCategoryEdit->setText("Travel");
         },
         "Travel"},
    };
    for (Case const& c : cases) {
        // Holds references to this round's case and to the offered list, so it is set anew in each
        // round and replaced once more after the loop.
        prompts.fillProperties = [&](EditSettingsDlg& d) {
            offered.clear();
            for (int i = 0; i < d.categoryCombo->count(); ++i) {
                offered << d.categoryCombo->itemText(i);
            }
            c.choose(d);
            d.nameEdit->setText("Bright");
            // Blanks and line breaks at both ends are cut off: "  Sunny\n " comes back as "Sunny".
            d.descriptionEdit->setPlainText("  Sunny\n ");
            d.accept();
        };
        // Every round starts from Mood, which none of the choices gives back, so an unchanged
        // category would show.
        QString name = "Soft", category = "Mood", description = "old";
        EXPECT_TRUE(tree.GetSettingNameAndCategory(name, category, description));
        EXPECT_EQ(offered, (QStringList{"Mood", "Portraits"}));
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(name, "Bright");
        EXPECT_EQ(description, "Sunny");
    }

    // Cancelling after an edit has to leave all three variables as they were.
    prompts.fillProperties = [](EditSettingsDlg& d) {
        d.nameEdit->setText("Changed");
        d.reject();
    };
    QString name = "Soft", category = "Mood", description = "old";
    EXPECT_FALSE(tree.GetSettingNameAndCategory(name, category, description));
    EXPECT_EQ(QStringList({name, category, description}), QStringList({"Soft", "Mood", "old"}));
}

}  // namespace
}  // namespace settings_test
