// Both film dialogs built as a filter run builds them, with a real film
// filter and isolated settings: every entry of the panel's table is where the
// table puts it, the enabling rules follow changes, and every tab is drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "dialog/CustomSlider.h"
#include "dialog/DialogTestKit.h"
#include "dialog/FilterDialog.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/ParameterControl.h"
#include "effects/ToneCurve.h"
#include "effects/layers/MultipleLayers.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "panels/FilmDialogs.h"
#include "panels/FilmPanelTables.h"
#include "panels/LayerCompositionControl.h"
#include "panels/PanelRuleWalks.h"
#include "panels/PanelTableWalk.h"
#include "panels/PanelsTestSupport.h"
#include "panels/ToneCurveControl.h"
#include "platform/SystemLocale.h"
#include "preview/Preview.h"
#include "settings/SettingsStore.h"

namespace {

using namespace panels_test;

// These kinds select both the live filter and the dialog the factory makes, so a test has to pass
// the same one to Start and to MakeDialog.
constexpr int kBlackAndWhite = 0;
constexpr int kColorFilm = 1;

// A live film filter of the kind over a one-photo queue, with isolated
// settings, a factory folder holding one texture and the dialog factory of
// the program.
class FilmDialogTest : public testing::Test {
protected:
    void Start(int kind) {
        // A default QSettings finds its store by these two names, so they are set before the first
        // one is opened and cleared.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QSettings().clear();
        // Tabs, labels and groups are compared as English texts, so the language must not depend
        // on the machine.
        platform::OverrideSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        dataHomeVariable.emplace("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        RegisterFilmFilters();
        RegisterSettingsStore();
        RegisterFilterDialog();
        RegisterFilmDialogs();
        QDir const root(shared.path());
        // The texture is put into the folder before the filter goes live on it. Paper.png is also
        // the picture that the missing-layer test expects to be found.
        ASSERT_TRUE(root.mkpath(QStringLiteral("Tarnwick/Velmo/Textures")));
        QImage texture(16, 16, QImage::Format_RGB32);
        texture.fill(Qt::gray);
        ASSERT_TRUE(
            texture.save(root.filePath(QStringLiteral("Tarnwick/Velmo/Textures/Paper.png"))));
        scope.emplace(shared.path(), kind);
        scope->live->host = &host;
        host.Queue({1});
    }

    void TearDown() override {
        // The dialog works on the live filter's parameters, so it goes before the scope that holds
        // the filter. Clearing the settings last keeps a test's choices, such as the strip tab,
        // from the next test.
        made.reset();
        scope.reset();
        platform::OverrideSystemLocale(std::nullopt);
        QSettings().clear();
    }

    // The kind's dialog from the filter factory, initialised.
    FilterDialog& MakeDialog(int kind) {
        // The previous dialog is dropped before the new one is made, so the two never exist
        // together. Settings that shape the panel have to be written before this call, since the
        // controls and tabs are there once Init has run.
        made.reset();
        made = GeneralFilter::CreateFilterDialog(nullptr, kind);
        auto* const dialog = dynamic_cast<FilterDialog*>(made.get());
        EXPECT_NE(dialog, nullptr);
        dialog->Init();
        return *dialog;
    }

    // Finds the panel's tab widget by the title of its first tab, as a dialog can hold further tab
    // widgets inside its controls. The result is null if none matches.
    static QTabWidget* TabArea(FilterDialog& dialog) {
        for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
            if (tabs->count() > 0 && tabs->tabText(0) == QStringLiteral("Settings")) return tabs;
        return nullptr;
    }

    static QStringList TabTitles(QTabWidget const* tabs) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
        return titles;
    }

    // Searches by ancestry, since a control can sit several levels below its page; one that is on
    // no page gives an empty title.
    static QString TabOf(QTabWidget const* tabs, QWidget const* control) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control)) return tabs->tabText(i);
        return {};
    }

    // Climbs from the control and takes the nearest group box, so with nested boxes the inner
    // title counts. A control outside any box gives an empty string, which matches a table entry
    // without a group.
    static QString GroupOf(QWidget const* control) {
        for (QWidget const* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto const* box = qobject_cast<QGroupBox const*>(up)) return box->title();
        return {};
    }

    // Every entry is registered as its class, with its texts and range, in
    // its tab and group.
    static void WalkControls(FilterDialog& dialog, PanelTable const& table) {
        QTabWidget const* const tabs = TabArea(dialog);
        ASSERT_NE(tabs, nullptr);
        for (PanelControl const& entry : table.controls) {
            // A key without a control yields null here. ExpectControlMatches still gets to see it,
            // and the tab and group checks, which need a widget, are passed over.
            ParameterControl const* const control = dialog.ControlsByKey().value(entry.key);
            ExpectControlMatches(control, entry);
            if (!control) continue;
            EXPECT_EQ(TabOf(tabs, control), entry.tab) << KeyText(entry.key);
            EXPECT_EQ(GroupOf(control), entry.group ? entry.group : "") << KeyText(entry.key);
        }
    }

    // Lists keys in the order of the table, so the expected lists of a rule walk must keep that
    // order too. A control inside a disabled parent counts as disabled as well.
    static std::vector<std::string> Disabled(FilterDialog& dialog, PanelTable const& table) {
        std::vector<std::string> keys;
        for (PanelControl const& entry : table.controls) {
            ParameterControl const* const control = dialog.ControlsByKey().value(entry.key);
            // The framework's new-layer box is the host's to enable.
            if (control && !control->isEnabled() && entry.key != "NLnl"_key)
                keys.push_back(KeyText(entry.key));
        }
        return keys;
    }

    // Feeds changes straight into the dialog's handler. The steps build on each other: each one
    // starts from the state the last one left, and its list names everything then disabled, not
    // just what changed. The walk leaves the dialog altered, so the tests draw the tabs before it.
    static void WalkRules(FilterDialog& dialog, PanelTable const& table, RuleWalk const& walk) {
        EXPECT_EQ(Disabled(dialog, table), walk.disabledByDefault);
        for (RuleStep const& step : walk.steps) {
            dialog.OnUIParameterChanged(step.key, step.value);
            EXPECT_EQ(Disabled(dialog, table), step.disabled) << step.why;
        }
    }

    // The tone curve editor's eyedroppers show the unprocessed photo while they pick.
    static void ExpectEyedroppersShowTheOriginal(FilterDialog& dialog) {
        auto* const editor =
            qobject_cast<ToneCurveControl*>(dialog.ControlsByKey().value("CErg"_key));
        ASSERT_NE(editor, nullptr);
        Preview const* const preview = dialog.PreviewScene();
        ASSERT_NE(preview, nullptr);
        // The signal is emitted directly, without a real pick, to test just the connection from
        // the editor to the preview.
        emit editor->ChangeShowOriginal(true);
        EXPECT_TRUE(preview->ShowsOriginal());
        emit editor->ChangeShowOriginal(false);
        EXPECT_FALSE(preview->ShowsOriginal());
    }

    // The tab area shows no scroll buttons, so every title must show whole
    // inside its fixed width.
    static void ExpectEveryTabTitleShows(QTabWidget const* tabs) {
        QTabBar const* const bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            QRect const tab = bar->tabRect(i);
            // The tab's rectangle is in the bar's coordinates and is mapped to the tab widget, as
            // the bar need not start at its left edge. The second check catches a tab that is
            // inside but narrower than its text.
            EXPECT_LT(bar->mapTo(tabs, tab.topRight()).x(), tabs->width()) << i;
            EXPECT_GT(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
        }
    }

    // The tab area scrolls only vertically, so every control of a page must
    // end inside the width its view shows.
    static void ExpectThePageFitsItsWidth(QScrollArea const* page, QString const& title) {
        for (auto const* control : page->widget()->findChildren<ParameterControl*>()) {
            // Controls that are hidden on the page are passed over, as their geometry need not be
            // laid out.
            if (!control->isVisibleTo(page)) continue;
            QRect const shown(control->mapTo(page->viewport(), QPoint(0, 0)), control->size());
            // QRect::right() is the last pixel inside, so both sides count alike: a control 100
            // wide at x = 0 ends at 99 and fits a view 100 wide. The lower edge is not compared,
            // since pages scroll that way.
            EXPECT_LE(shown.right(), page->viewport()->rect().right())
                << title.toStdString() << ": " << control->metaObject()->className();
        }
    }

    // Each slider paints its label itself, inside its own width: whole where
    // it fits, else shortened with the whole text in the slider's tool tip.
    static void ExpectEverySliderLabelShows(QScrollArea const* page) {
        for (CustomSlider const* slider : page->widget()->findChildren<CustomSlider*>()) {
            if (!slider->isVisibleTo(page) || slider->Label().isEmpty()) continue;
            std::string const label = slider->Label().toStdString();
            QFontMetrics const metrics = slider->fontMetrics();
            EXPECT_LE(metrics.horizontalAdvance(slider->ShownLabel()), slider->LabelRect().width())
                << label;
            if (slider->ShownLabel() != slider->Label()) {
                EXPECT_TRUE(slider->LabelToolTip().contains(slider->Label())) << label;
            }
        }
    }

    // Shows the dialog and draws each of its tabs into the build folder.
    static void DrawEveryTab(FilterDialog& dialog, QString const& prefix) {
        dialog.resize(900, 760);
        dialog.show();
        // Sizes settle once the window is shown, so the checks and the drawings wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTabWidget* const tabs = TabArea(dialog);
        ExpectEveryTabTitleShows(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the layout of the newly shown page finish before it is drawn and measured.
            QCoreApplication::processEvents();
            // The file name is built from the prefix and the tab, for example
            // black_and_white_dialog_focus.png, and with _page added for the whole page.
            QString const name =
                QStringLiteral("%1_%2.png").arg(prefix, tabs->tabText(i).toLower());
            EXPECT_TRUE(dialog.grab().save(OutputPath(name))) << name.toStdString();
            // The whole page, also what only scrolling shows.
            if (auto const* page = qobject_cast<QScrollArea const*>(tabs->widget(i))) {
                ExpectThePageFitsItsWidth(page, tabs->tabText(i));
                ExpectEverySliderLabelShows(page);
                QString const whole =
                    QStringLiteral("%1_%2_page.png").arg(prefix, tabs->tabText(i).toLower());
                EXPECT_TRUE(page->widget()->grab().save(OutputPath(whole)));
            }
        }
    }

    QTemporaryDir shared;
    QTemporaryDir dataHome;
    // This and the scope are optional because their arguments, a folder path and the filter kind,
    // are put in place in Start.
    std::optional<framework_test::ScopedEnvironment> dataHomeVariable;
    // The live filter gets this host's address, so the host is declared before the scope and
    // outlives it.
    dialog_test::QueueHost host;
    dialog_test::RecordingShell shell;
    dialog_test::RecordingPrompts prompts;
    std::optional<framework_test::LiveFilterScope> scope;
    std::shared_ptr<IFilterDialog> made;
};

TEST_F(FilmDialogTest, BlackAndWhitePanelFollowsItsTable) {
    Start(kBlackAndWhite);
    FilterDialog& dialog = MakeDialog(kBlackAndWhite);
    EXPECT_STREQ(dialog.metaObject()->className(), "BlackAndWhiteDialog");
    EXPECT_EQ(TabTitles(TabArea(dialog)),
              (QStringList{"Settings", "Color", "Tone", "Focus", "Grain", "IR", "Age"}));
    WalkControls(dialog, BlackAndWhitePanel());
    // Disabled leaves this box out, so its state without a host to enable it is checked here on
    // its own.
    EXPECT_FALSE(dialog.ControlsByKey().value("NLnl"_key)->isEnabled());
    auto const* const editor =
        qobject_cast<ToneCurveControl*>(dialog.ControlsByKey().value("CErg"_key));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GrayMode());
    ExpectEyedroppersShowTheOriginal(dialog);
    DrawEveryTab(dialog, QStringLiteral("black_and_white_dialog"));
    WalkRules(dialog, BlackAndWhitePanel(), BlackAndWhiteWalk());
}

TEST_F(FilmDialogTest, ColorFilmPanelFollowsItsTable) {
    Start(kColorFilm);
    FilterDialog& dialog = MakeDialog(kColorFilm);
    EXPECT_STREQ(dialog.metaObject()->className(), "ColorFilmDialog");
    EXPECT_EQ(TabTitles(TabArea(dialog)),
              (QStringList{"Settings", "Color", "Tone", "Focus", "Grain", "IR", "Age"}));
    // The argument says whether the strip tab is part of the table; it is off unless the setting
    // asks for it.
    WalkControls(dialog, ColorFilmPanel(false));
    ExpectEyedroppersShowTheOriginal(dialog);
    DrawEveryTab(dialog, QStringLiteral("color_film_dialog"));
    WalkRules(dialog, ColorFilmPanel(false), ColorFilmWalk());

    // Alt+3 picks the red curve whichever tab is shown.
    auto* const editor = qobject_cast<ToneCurveControl*>(dialog.ControlsByKey().value("CErg"_key));
    ASSERT_NE(editor, nullptr);
    // Shortcuts of a window respond while it is active, so the key clicks have to wait for the
    // activation.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    TabArea(dialog)->setCurrentIndex(1);
    QTest::keyClick(&dialog, Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(editor->CurrentChannel(), ToneCurve::kRed);
    // Another channel's key must move the editor away from red, which shows that the first click
    // was not just a lasting state.
    QTest::keyClick(&dialog, Qt::Key_2, Qt::AltModifier);
    EXPECT_NE(editor->CurrentChannel(), ToneCurve::kRed);
}

TEST_F(FilmDialogTest, ColorFilmShowsTheStripTabWhenTheSettingAsks) {
    Start(kColorFilm);
    {
        // Written before the dialog is made, because the panel reads the setting while it is
        // built. The block closes the settings object first.
        QSettings settings;
        settings.beginGroup(FILTER_DIALOG_GROUP);
        settings.beginGroup(QStringLiteral("ColorFilm"));
        settings.setValue(SHOW_STRIP_TAB_STR, true);
    }
    FilterDialog& dialog = MakeDialog(kColorFilm);
    EXPECT_EQ(TabTitles(TabArea(dialog)),
              (QStringList{"Settings", "Color", "Tone", "Strips", "Focus", "Grain", "IR", "Age"}));
    WalkControls(dialog, ColorFilmPanel(true));
    DrawEveryTab(dialog, QStringLiteral("color_film_dialog_with_strips"));
}

TEST_F(FilmDialogTest, AMissingLayerPictureIsReportedAfterTheParametersAreShown) {
    Start(kColorFilm);
    FilterDialog& dialog = MakeDialog(kColorFilm);
    // Runs whatever building the dialog has queued, so that the report set below sees nothing but
    // the layers of this test.
    QCoreApplication::processEvents();
    auto* const frames =
        qobject_cast<LayerCompositionControl*>(dialog.ControlsByKey().value("TFly"_key));
    ASSERT_NE(frames, nullptr);
    QStringList reported;
    frames->SetMissingPictureReport([&](QWidget*, QString const& name) { reported << name; });

    MultipleLayers list;
    list.GetLayer(list.AddNewLayer())->SetFilename(QStringLiteral("Paper.png"));
    list.GetLayer(list.AddNewLayer())->SetFilename(QStringLiteral("Gone.png"));
    // The layer with the missing picture starts out visible, so that finding it hidden at the end
    // proves the dialog changed it.
    list.GetLayer(1)->SetVisible(true);
    scope->live->currentParameters.SetParameter("TFly"_key, list.GetValueAsText());
    dialog.CopyCurrentParametersToControls();
    // Nothing may be reported during the copy itself; the report is queued and comes with the next
    // round of the event loop, once the controls hold their values.
    EXPECT_TRUE(reported.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QStringList{"Gone.png"});

    MultipleLayers shown;
    // Read back from the live filter, not from the control: the missing layer is kept with its
    // file name and is merely hidden, so the parameters do not lose it.
    shown.SetValueWithText(scope->live->currentParameters.GetParameter<QString>("TFly"_key));
    ASSERT_EQ(shown.Count(), 2);
    EXPECT_EQ(shown.GetLayer(1)->GetFilename(), "Gone.png");
    EXPECT_FALSE(shown.GetLayer(1)->IsVisible());
    EXPECT_EQ(frames->FileCombo()->currentText(), "Gone.png");
}

}  // namespace
