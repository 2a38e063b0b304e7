// The two film panels' control tables and enabling rules, checked against
// the film filters' registered parameters and walked as the dialog walks them.
#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <map>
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
#include "panels/PanelControlFactory.h"
#include "panels/PanelRuleWalks.h"
#include "panels/PanelRules.h"
#include "panels/PanelTableWalk.h"

namespace {

using panels_test::KeyText;

// The registered defaults of a live film filter of the kind.
FilterParameters Defaults(int kind) {
    RegisterFilmFilters();
    framework_test::LiveFilterScope const scope(QString(), kind);
    FilterParameters set;
    scope.live->filter->InitializeParameters(set);
    return set;
}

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
    QSet<int> keys;
    std::vector<std::string> tabOrder;
    for (PanelControl const& c : table.controls) {
        std::string const name = KeyText(c.key);
        EXPECT_FALSE(keys.contains(c.key)) << name << " twice";
        keys.insert(c.key);
        if (tabOrder.empty() || tabOrder.back() != c.tab) tabOrder.push_back(c.tab);
        EXPECT_EQ(c.group != nullptr, c.placement == Placement::Group) << name;
        ASSERT_TRUE(defaults.map.contains(c.key)) << name << " is not registered";
        EXPECT_EQ(ParameterTypeRegistry::single.GetTypeForKey(c.key), TypeOfClass(c.kind)) << name;
        QVariant const value = defaults.map.value(c.key);
        if (c.kind == ControlClass::IntSlider || c.kind == ControlClass::DoubleSlider) {
            EXPECT_LT(c.minimum, c.maximum) << name;
            EXPECT_GE(value.toDouble(), c.minimum) << name;
            EXPECT_LE(value.toDouble(), c.maximum) << name;
        }
        if (c.kind == ControlClass::ListBox) {
            bool listed = false;
            for (ListItem const& item : c.items) listed = listed || item.value == value.toInt();
            EXPECT_TRUE(listed) << name << " default is no item";
        }
        bool const ownTexts =
            c.kind == ControlClass::ToneCurve || c.kind == ControlClass::ChannelMixer ||
            c.kind == ControlClass::LayerComposition || c.kind == ControlClass::RandomSeed;
        EXPECT_EQ(c.label == nullptr, ownTexts) << name;
        EXPECT_EQ(c.tooltip == nullptr, ownTexts) << name;
    }
    EXPECT_EQ(tabOrder, tabs) << "a tab's controls are not together, or the tabs are out of order";
    for (enabling::Rule const& rule : table.rules) {
        EXPECT_TRUE(keys.contains(rule.changedKey)) << KeyText(rule.changedKey);
        for (int control : rule.controls) EXPECT_TRUE(keys.contains(control)) << KeyText(control);
    }
}

// The controls' enabled states as the dialog leaves them: all enabled when
// built, then the rules of every key of the live set, in ascending key order.
class EnabledStates {
public:
    EnabledStates(PanelTable const& table, FilterParameters const& defaults)
        : table(table), live(defaults.map) {
        for (PanelControl const& c : table.controls) enabled[c.key] = true;
        for (auto entry = live.cbegin(); entry != live.cend(); ++entry)
            Apply(entry.key(), entry.value());
    }

    // A change through a control: the live set holds it before the rules run.
    void Change(int key, QVariant const& value) {
        live.insert(key, value);
        Apply(key, value);
    }

    std::vector<std::string> Disabled() const {
        std::vector<std::string> keys;
        for (PanelControl const& c : table.controls)
            if (!enabled.at(c.key)) keys.push_back(KeyText(c.key));
        return keys;
    }

private:
    void Apply(int key, QVariant const& value) {
        enabling::Apply(
            table.rules, key, value, [this](int k) { return live.value(k); },
            [this](int control, bool on) { enabled[control] = on; });
    }

    PanelTable const& table;
    QMap<int, QVariant> live;
    std::map<int, bool> enabled;
};

void WalkRules(PanelTable const& table, FilterParameters const& defaults,
               panels_test::RuleWalk const& walk) {
    EnabledStates states(table, defaults);
    EXPECT_EQ(states.Disabled(), walk.disabledByDefault);
    for (panels_test::RuleStep const& step : walk.steps) {
        states.Change(step.key, step.value);
        EXPECT_EQ(states.Disabled(), step.disabled) << step.why;
    }
}

TEST(BlackAndWhitePanel, TableFitsTheFilterAndRulesEnableWhatIsInUse) {
    FilterParameters const defaults = Defaults(0);
    PanelTable const& table = BlackAndWhitePanel();
    ExpectTableFitsTheFilter(table, defaults, {"Color", "Tone", "Focus", "Grain", "IR", "Age"});

    WalkRules(table, defaults, panels_test::BlackAndWhiteWalk());
}

TEST(ColorFilmPanel, TableFitsTheFilterAndRulesEnableWhatIsInUse) {
    FilterParameters const defaults = Defaults(1);
    ExpectTableFitsTheFilter(ColorFilmPanel(true), defaults,
                             {"Color", "Tone", "Strips", "Focus", "Grain", "IR", "Age"});
    PanelTable const& table = ColorFilmPanel(false);
    ExpectTableFitsTheFilter(table, defaults, {"Color", "Tone", "Focus", "Grain", "IR", "Age"});

    WalkRules(table, defaults, panels_test::ColorFilmWalk());
}

TEST(PanelControlFactory, MakesEveryEntryOfBothPanelsAsItsTableSays) {
    RegisterFilmFilters();
    for (int kind : {0, 1}) {
        framework_test::LiveFilterScope const scope(QString(), kind);
        PanelTable const table = kind == 0 ? BlackAndWhitePanel() : ColorFilmPanel(true);
        for (PanelControl const& entry : table.controls) {
            std::unique_ptr<ParameterControl> const control(MakePanelControl(entry, table.context));
            if (entry.placement == Placement::Framework)
                EXPECT_EQ(control, nullptr);
            else
                panels_test::ExpectControlMatches(control.get(), entry);
        }
    }
}

TEST(EnablingRules, AValueThatIsMissingOrDoesNotConvertReadsAsZero) {
    using namespace enabling;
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
    layout->addWidget(position);
    layout->addWidget(contrast);
    QMap<int, ParameterControl*> const controls{{"BW1p"_key, position}, {"IRco"_key, contrast}};
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    position->SpinBox()->setFocus();
    ASSERT_TRUE(position->SpinBox()->hasFocus());

    ApplyPanelRules(BlackAndWhitePanel(), controls, &dialog, "BW1s"_key, 10);
    EXPECT_TRUE(position->isEnabled());
    EXPECT_TRUE(position->SpinBox()->hasFocus());
    ApplyPanelRules(BlackAndWhitePanel(), controls, &dialog, "BW1s"_key, 0);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_TRUE(dialog.hasFocus());
    EXPECT_TRUE(contrast->isEnabled()) << "a control without a rule keeps its state";
}

}  // namespace
