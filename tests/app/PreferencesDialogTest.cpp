// The preferences dialog over the program's settings store, with a live
// Velmo look whose subgroup keeps the progressive preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTimer>

#include "app/PreferencesDialog.h"
#include "dialog/ColorControl.h"
#include "dialog/DialogShell.h"
#include "dialog/NumberBoxes.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"

namespace {

// Finds a control by its object name. It uses EXPECT because an ASSERT cannot be used in a
// function that returns a value; the name is reported before the caller gets a null pointer.
template <class T>
T* Child(QObject& dialog, char const* name) {
    T* const child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Builds the full key of a setting; the slash is what QSettings takes as the mark between group
// and key.
QString Group(QString const& group, QString const& key) {
    return group + QLatin1Char('/') + key;
}

// Lies one level deeper than the dialog's other settings, in the subgroup of the look, so the
// dialog finds it only while that look is live.
QString const kProgressiveKey =
    Group(FILTER_DIALOG_GROUP, QStringLiteral("ColorFilm/") + USE_PROGRESSIVE_PREVIEW_STR);

// Draws the icon at 16 by 16 pixels, so the points given run from 0 to 15 in both directions.
QRgb IconPixel(QComboBox& list, int item, QPoint at) {
    return list.itemIcon(item).pixmap(16, 16).toImage().pixel(at);
}

// Gives each test an empty settings store and a live look. The store is cleared both before and
// after, so neither values left by other tests nor those written here reach a later one.
class PreferencesDialogTest : public testing::Test {
protected:
    // Runs once, before the first SetUp, since the filters have to be registered before one can be
    // created.
    static void SetUpTestSuite() { RegisterFilmFilters(); }
    void SetUp() override {
        QSettings().clear();
        live = CreateGeneralFilter(&host, 2);
        // A fatal failure in SetUp keeps the test body from running without a look.
        ASSERT_NE(live, nullptr);
    }
    void TearDown() override {
        DeleteGeneralFilter(live);
        QSettings().clear();
    }

    StandaloneHostAdapter host;
    // Made by CreateGeneralFilter and given back through DeleteGeneralFilter in TearDown.
    IGeneralFilter* live = nullptr;
};

TEST_F(PreferencesDialogTest, AnEmptyStoreShowsTheDefaults) {
    PreferencesDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(Child<QSlider>(dialog, "speedSlider")->value(), 50);
    EXPECT_TRUE(Child<QCheckBox>(dialog, "progressivePreview")->isChecked());
    EXPECT_EQ(Child<QComboBox>(dialog, "matteStyleList")->currentText(), "None");
    // Colours are compared in their text form, the same one the store keeps, including the space
    // at its end.
    EXPECT_EQ(Child<ColorControl>(dialog, "color1")->GetSelectedColor().GetComponentsAsText(),
              "RGB: 204 204 204 ");
    EXPECT_EQ(Child<ColorControl>(dialog, "color2")->GetSelectedColor().GetComponentsAsText(),
              "RGB: 255 255 255 ");
    EXPECT_EQ(Child<ColorControl>(dialog, "matteColor")->GetSelectedColor().GetComponentsAsText(),
              "RGB: 0 255 255 ");
    EXPECT_EQ(Child<IntSpinBox>(dialog, "gridSize")->value(), 8);
    EXPECT_EQ(Child<QComboBox>(dialog, "frequencyList")->currentText(), "Weekly");
    EXPECT_FALSE(Child<QCheckBox>(dialog, "askBeforeConnecting")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "newLayer")->isChecked());
    // The earlier product has no name.
    EXPECT_EQ(Child<QLabel>(dialog, "importStatus")->text(),
              "Please press the button to import \n user settings.");

    // isVisible is true only for parts of a window that is shown, so the checks on the two groups
    // have to come after this. With the style "None" the checkerboard page is the one that shows.
    dialog.show();
    EXPECT_TRUE(Child<QGroupBox>(dialog, "checkerboardGroup")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "matteColorGroup")->isVisible());
    // A fixed size: the dialog takes its layout's size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.grab().save(velmo::test::OutputPath(QStringLiteral("preferences_dialog.png")));
}

// Every value set here differs from its default, such as 80 against 50 for the speed and 12
// against 8 for the grid, so a setting that was not stored cannot pass by falling back to its
// default.
TEST_F(PreferencesDialogTest, OkWritesEveryChoiceAndANewDialogReadsThemBack) {
    {
        PreferencesDialog dialog;
        Child<QSlider>(dialog, "speedSlider")->setValue(80);
        Child<QCheckBox>(dialog, "progressivePreview")->setChecked(false);
        Child<QCheckBox>(dialog, "newLayer")->setChecked(true);
        Child<QCheckBox>(dialog, "askBeforeConnecting")->setChecked(true);
        Child<QComboBox>(dialog, "frequencyList")->setCurrentIndex(4);
        Child<QComboBox>(dialog, "matteStyleList")->setCurrentIndex(4);
        Child<ColorControl>(dialog, "matteColor")->BlackSelected();
        Child<ColorControl>(dialog, "color1")->WhiteSelected();
        Child<IntSpinBox>(dialog, "gridSize")->setValue(12);
        // The click is handled before it returns, so the store can be read right after it.
        Child<QPushButton>(dialog, "okButton")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings settings;
    // The speed and the new-layer choice have no group; the other keys checked here lie in one.
    EXPECT_EQ(settings.value(SPEED_FAVOR_FACTOR_STR).toInt(), 80);
    EXPECT_TRUE(settings.value(OUTPUT_ON_NEW_LAYER_STR).toBool());
    EXPECT_EQ(settings.value(Group(SUNDREL_GROUP, MESSAGE_CHECK_FREQ_STR)).toInt(), 4);
    EXPECT_TRUE(settings.value(Group(SUNDREL_GROUP, PROMPT_BEFORE_CONNECT_STR)).toBool());
    // The progressive preview belongs to the look; the rest to the program.
    EXPECT_FALSE(settings.value(kProgressiveKey, true).toBool());
    EXPECT_EQ(settings.value(Group(FILTER_DIALOG_GROUP, CUSTOM_BACKGROUND_COLOR_STR)).toString(),
              "RGB: 0 0 0 ");
    EXPECT_EQ(
        settings.value(Group(FILTER_DIALOG_GROUP, PREVIEW_CHECKERBOARD_COLOR_1_STR)).toString(),
        "RGB: 255 255 255 ");
    EXPECT_EQ(settings.value(Group(FILTER_DIALOG_GROUP, PREVIEW_MATTE_STR)).toInt(), 4);
    EXPECT_EQ(settings.value(Group(FILTER_DIALOG_GROUP, PREVIEW_CHECKBOARD_SIZE_STR)).toInt(), 12);
    // Nothing was imported, so OK must not leave a mark saying that it was.
    EXPECT_FALSE(settings.contains(
        Group(FILTER_DIALOG_GROUP, QStringLiteral("ColorFilm/") + USER_SETTINGS_IMPORTED_STR)));

    // A second dialog on the same store shows that reading matches writing, including the list
    // entries: index 4 comes back as "Never" in one list and "Custom Matte" in the other.
    PreferencesDialog again;
    EXPECT_EQ(Child<QSlider>(again, "speedSlider")->value(), 80);
    EXPECT_FALSE(Child<QCheckBox>(again, "progressivePreview")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(again, "newLayer")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(again, "askBeforeConnecting")->isChecked());
    EXPECT_EQ(Child<QComboBox>(again, "frequencyList")->currentText(), "Never");
    EXPECT_EQ(Child<QComboBox>(again, "matteStyleList")->currentText(), "Custom Matte");
    EXPECT_EQ(Child<ColorControl>(again, "matteColor")->GetSelectedColor().GetComponentsAsText(),
              "RGB: 0 0 0 ");
    EXPECT_EQ(Child<IntSpinBox>(again, "gridSize")->value(), 12);
}

TEST_F(PreferencesDialogTest, CancelResetAndRunStoreNothing) {
    // One stored value that differs from the default, so the test can tell a reset on screen from
    // a change in the store.
    QSettings().setValue(Group(FILTER_DIALOG_GROUP, PREVIEW_CHECKBOARD_SIZE_STR), 20);
    PreferencesDialog dialog;
    Child<QSlider>(dialog, "speedSlider")->setValue(10);
    Child<ColorControl>(dialog, "color1")->BlackSelected();
    Child<QPushButton>(dialog, "runButton")->click();
    Child<QPushButton>(dialog, "resetButton")->click();
    // The checkerboard is back to its defaults on screen only.
    EXPECT_EQ(Child<ColorControl>(dialog, "color1")->GetSelectedColor().GetComponentsAsText(),
              "RGB: 204 204 204 ");
    // Reset goes to the default 8, not back to the stored 20.
    EXPECT_EQ(Child<IntSpinBox>(dialog, "gridSize")->value(), 8);
    Child<QPushButton>(dialog, "cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QSettings settings;
    // Compares the whole list of keys, so any setting written by Run, Reset or Cancel shows up
    // here, whatever its name.
    EXPECT_EQ(settings.allKeys(),
              QStringList{Group(FILTER_DIALOG_GROUP, PREVIEW_CHECKBOARD_SIZE_STR)});
    EXPECT_EQ(settings.value(Group(FILTER_DIALOG_GROUP, PREVIEW_CHECKBOARD_SIZE_STR)).toInt(), 20);
}

// A stored list index that names no item reads as the list's default, so
// that OK stores a real choice rather than -1.
TEST_F(PreferencesDialogTest, AStoredIndexOutsideItsListReadsAsTheDefault) {
    struct Case {
        int frequency;
        int matte;
    };
    // One pair above the lists and one below. The frequencies 7 and -1 both read as index 1,
    // "Weekly", and the styles 5 and -3 both read as index 0, "None".
    for (Case const stored : {Case{7, 5}, Case{-1, -3}}) {
        QSettings().setValue(Group(SUNDREL_GROUP, MESSAGE_CHECK_FREQ_STR), stored.frequency);
        QSettings().setValue(Group(FILTER_DIALOG_GROUP, PREVIEW_MATTE_STR), stored.matte);
        PreferencesDialog dialog;
        EXPECT_EQ(Child<QComboBox>(dialog, "frequencyList")->currentIndex(), 1);
        EXPECT_EQ(Child<QComboBox>(dialog, "matteStyleList")->currentIndex(), 0);
        dialog.OnOk();
        // OK has replaced the stored value, so the store is valid again from here on.
        EXPECT_EQ(QSettings().value(Group(SUNDREL_GROUP, MESSAGE_CHECK_FREQ_STR)).toInt(), 1);
        EXPECT_EQ(QSettings().value(Group(FILTER_DIALOG_GROUP, PREVIEW_MATTE_STR)).toInt(), 0);
    }
}

// Changing the style swaps the page at once, and changing a colour redraws the icons at once;
// neither waits for OK.
TEST_F(PreferencesDialogTest, TheMatteStyleChoosesThePageAndTheIconsFollowTheColours) {
    PreferencesDialog dialog;
    dialog.show();
    auto* const styles = Child<QComboBox>(dialog, "matteStyleList");
    auto* const checkerboard = Child<QGroupBox>(dialog, "checkerboardGroup");
    auto* const matte = Child<QGroupBox>(dialog, "matteColorGroup");
    styles->setCurrentIndex(PreferencesDialog::kCustomMatte);
    // The page in use is also enabled and the other disabled, not merely out of sight.
    EXPECT_TRUE(matte->isVisible() && matte->isEnabled());
    EXPECT_FALSE(checkerboard->isVisible() || checkerboard->isEnabled());
    // As the user sees it, once the layout has followed.
    QCoreApplication::processEvents();
    dialog.grab().save(
        velmo::test::OutputPath(QStringLiteral("preferences_dialog_custom_matte.png")));
    // A fixed colour has nothing to choose, so neither page is shown.
    styles->setCurrentIndex(PreferencesDialog::kGrayMatte);
    EXPECT_FALSE(checkerboard->isVisible() || matte->isVisible());

    // Frame black, white, black; inside, the item's colour.
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kBlackMatte, {0, 0}), qRgb(0, 0, 0));
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kBlackMatte, {1, 1}), qRgb(255, 255, 255));
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kWhiteMatte, {7, 7}), qRgb(255, 255, 255));
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kCustomMatte, {7, 7}), qRgb(0, 255, 255));
    // Both points lie in the same row but in neighbouring squares: x = 3 has the second colour,
    // white, and x = 10 the first, the default grey 204.
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kCheckerboard, {3, 3}), qRgb(255, 255, 255));
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kCheckerboard, {10, 3}), qRgb(204, 204, 204));
    Child<ColorControl>(dialog, "color1")->BlackSelected();
    // The same square as before now follows the new first colour.
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kCheckerboard, {10, 3}), qRgb(0, 0, 0));
    Child<ColorControl>(dialog, "matteColor")->WhiteSelected();
    EXPECT_EQ(IconPixel(*styles, PreferencesDialog::kCustomMatte, {7, 7}), qRgb(255, 255, 255));
}

TEST_F(PreferencesDialogTest, TheFilterDialogsShellRunsItModally) {
    bool shown = false;
    // Queued before the call below, because ShowPreferences does not return while the dialog is
    // open. The timer fires inside the dialog's own event loop, notes that it is the active modal
    // window and closes it, which lets the call return.
    QTimer::singleShot(0, [&shown] {
        auto* const dialog = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    Shell().ShowPreferences(nullptr, {});
    EXPECT_TRUE(shown);
}

}  // namespace
