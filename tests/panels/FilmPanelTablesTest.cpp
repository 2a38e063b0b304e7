// The two film panels' control tables and enabling rules, checked against
// the film filters' registered parameters; the film dialogs' tests walk them.
#include <gtest/gtest.h>

#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <vector>

#include "dialog/IntSliderControl.h"
#include "dialog/NumberBoxes.h"
#include "film/FilmFilters.h"
#include "framework/Filter.h"
#include "framework/FilterParameters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/support/LiveFilterKit.h"
#include "panels/FilmPanelTables.h"
#include "panels/PanelRuleWalks.h"
#include "panels/PanelRules.h"

namespace {

using panels_test::KeyText;

// The registered defaults of a live film filter of the kind.
FilterParameters Defaults(int kind) {
    // The film filters are registered before the scope asks for one by its kind number.
    RegisterFilmFilters();
    framework_test::LiveFilterScope const scope(QString(), kind);
    FilterParameters set;
    scope.live->filter->InitializeParameters(set);
    // The set is returned by value, so it outlives the scope. The type registry is read after the
    // scope has ended too, so the checks rely on its entries staying in place.
    return set;
}

// Gives the value type a control of the class must send. A class not listed counts as one that
// sends text, so a new class that sends a number needs its own case here, or the type check in the
// table walk fails for it.
QMetaType::Type TypeOfClass(ControlClass kind) {
    switch (kind) {
        case ControlClass::Checkbox:
            return QMetaType::Bool;
        case ControlClass::IntSlider:
        case ControlClass::ListBox:
        case ControlClass::RandomSeed:
            return QMetaType::Int;
        case ControlClass::DoubleSlider:
            return QMetaType::Double;
        default:
            return QMetaType::QString;
    }
}

// Every control edits a registered key of the value type its class sends,
// and the key's default is one the control can show.
void ExpectTableFitsTheFilter(PanelTable const& table, FilterParameters const& defaults,
                              std::vector<std::string> const& tabs) {
    // Filled while the controls are walked: it first catches a key used twice, then tells the
    // rules' check below which keys the table has.
    QSet<int> keys;
    std::vector<std::string> tabOrder;
    for (PanelControl const& c : table.controls) {
        std::string const name = KeyText(c.key);
        EXPECT_FALSE(keys.contains(c.key)) << name << " twice";
        keys.insert(c.key);
        // A tab is noted when it differs from the one before it, not when it is new. Controls in
        // the order Color, Tone, Color give three entries, so a split tab fails the comparison
        // with the expected tabs.
        if (tabOrder.empty() || tabOrder.back() != c.tab) tabOrder.push_back(c.tab);
        EXPECT_EQ(c.group != nullptr, c.placement == Placement::Group) << name;
        // An unregistered key would give an invalid value that reads as 0, and the checks below
        // would judge that instead. The assertion leaves this helper, so the rest of the table
        // goes unchecked, but the calling test goes on.
        ASSERT_TRUE(defaults.map.contains(c.key)) << name << " is not registered";
        EXPECT_EQ(ParameterTypeRegistry::single.GetTypeForKey(c.key), TypeOfClass(c.kind)) << name;
        QVariant const value = defaults.map.value(c.key);
        std::optional<ParameterRange> const range =
            ParameterTypeRegistry::single.GetRangeForKey(c.key);
        // A slider needs an interval, not a list of codes. The minimum must lie strictly below the
        // maximum, while the default may sit on either end.
        if (c.kind == ControlClass::IntSlider || c.kind == ControlClass::DoubleSlider) {
            ASSERT_TRUE(range) << name << " has no range";
            EXPECT_TRUE(range->codes.isEmpty()) << name;
            EXPECT_LT(range->minimum, range->maximum) << name;
            EXPECT_GE(value.toDouble(), range->minimum) << name;
            EXPECT_LE(value.toDouble(), range->maximum) << name;
        }
        if (c.kind == ControlClass::ListBox) {
            // The list offers exactly the codes the key is held to.
            ASSERT_TRUE(range) << name << " has no codes";
            QList<int> offered;
            for (ListItem const& item : c.items) offered << item.value;
            // The lists are compared in order, so the same codes in another order fail as well.
            EXPECT_EQ(offered, range->codes) << name;
            EXPECT_TRUE(offered.contains(value.toInt())) << name << " default is no item";
        }
        // These four classes must come without a label and a tooltip, and the others must have
        // both: the comparisons below fail in either direction.
        bool const ownTexts =
            c.kind == ControlClass::ToneCurve || c.kind == ControlClass::ChannelMixer ||
            c.kind == ControlClass::LayerComposition || c.kind == ControlClass::RandomSeed;
        EXPECT_EQ(c.label == nullptr, ownTexts) << name;
        EXPECT_EQ(c.tooltip == nullptr, ownTexts) << name;
    }
    EXPECT_EQ(tabOrder, tabs) << "a tab's controls are not together, or the tabs are out of order";
    // The rules are checked after the walk, when all keys are known, so a rule may name controls
    // from anywhere in the table.
    for (enabling::Rule const& rule : table.rules) {
        EXPECT_TRUE(keys.contains(rule.changedKey)) << KeyText(rule.changedKey);
        for (int control : rule.controls) EXPECT_TRUE(keys.contains(control)) << KeyText(control);
    }
}

TEST(BlackAndWhitePanel, TableFitsTheFilter) {
    FilterParameters const defaults = Defaults(0);
    ExpectTableFitsTheFilter(BlackAndWhitePanel(), defaults,
                             {"Color", "Tone", "Focus", "Grain", "IR", "Age"});
}

TEST(ColorFilmPanel, TableFitsTheFilter) {
    FilterParameters const defaults = Defaults(1);
    // Both forms of the colour panel are held to the same defaults; the Strips tab, between Tone
    // and Focus, is there only when the argument is true.
    ExpectTableFitsTheFilter(ColorFilmPanel(true), defaults,
                             {"Color", "Tone", "Strips", "Focus", "Grain", "IR", "Age"});
    ExpectTableFitsTheFilter(ColorFilmPanel(false), defaults,
                             {"Color", "Tone", "Focus", "Grain", "IR", "Age"});
}

TEST(EnablingRules, AValueThatIsMissingOrDoesNotConvertReadsAsZero) {
    using namespace enabling;
    // The control is enabled when the changed value or the stored value of the second key is above
    // zero.
    Rule const dust{"DSst"_key,
                    {"DSsi"_key},
                    {kChangedValue, ReadAs::Int, enabling::Test::Positive},
                    Join::Or,
                    {"DSss"_key, ReadAs::Int, enabling::Test::Positive}};
    auto const none = [](int) { return QVariant(); };
    auto const text = [](int) { return QVariant(QStringLiteral("lots")); };
    auto const some = [](int) { return QVariant(4); };
    EXPECT_FALSE(Holds(dust, QVariant(), none));
    EXPECT_FALSE(Holds(dust, QStringLiteral("x"), text));
    // The changed value 0 fails its test, but the stored 4 passes, and Or needs just one. In the
    // next line the text 7 converts to a number and passes without a stored value.
    EXPECT_TRUE(Holds(dust, 0, some));
    EXPECT_TRUE(Holds(dust, QStringLiteral("7"), none));
}

}  // namespace

namespace {

TEST(ApplyPanelRules, DisablingTheFocusedControlHandsTheFocusToTheDialog) {
    RegisterFilmFilters();
    framework_test::LiveFilterScope const scope(QString(), 0);
    QWidget dialog;
    dialog.setFocusPolicy(Qt::StrongFocus);
    auto* const layout = new QVBoxLayout(&dialog);
    auto* const position = new IntSliderControl("BW1p"_key, "Position", "", 0, 100);
    auto* const contrast = new IntSliderControl("IRco"_key, "Contrast", "", 0, 100);
    // Adding the controls to the layout makes them children of the dialog, which deletes them; the
    // map below only points to them.
    layout->addWidget(position);
    layout->addWidget(contrast);
    QMap<int, ParameterControl*> const controls{{"BW1p"_key, position}, {"IRco"_key, contrast}};
    dialog.show();
    dialog.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The focus sits in a child of the control, not in the control itself, so the rules have to
    // notice a focus further down.
    position->SpinBox()->setFocus();
    ASSERT_TRUE(position->SpinBox()->hasFocus());

    ApplyPanelRules(BlackAndWhitePanel(), controls, &dialog, "BW1s"_key, 10);
    EXPECT_TRUE(position->isEnabled());
    EXPECT_TRUE(position->SpinBox()->hasFocus());
    // With 0 the position control is disabled, and its spin box with it, so the focus has to move.
    // The contrast control is next in the layout, yet the dialog itself must receive it.
    ApplyPanelRules(BlackAndWhitePanel(), controls, &dialog, "BW1s"_key, 0);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_TRUE(dialog.hasFocus());
    EXPECT_TRUE(contrast->isEnabled()) << "a control without a rule keeps its state";
}

}  // namespace
