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
#include "panels/PanelRules.h"
#include "panels/PanelTableWalk.h"

namespace {

std::string KeyText(int key) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = char((unsigned(key) >> (24 - 8 * i)) & 0xFF);
    return text;
}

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

struct Step {
    int key;
    QVariant value;
    std::vector<std::string> disabled;  // afterwards, in table order
    char const* why;
};

void WalkRules(PanelTable const& table, FilterParameters const& defaults,
               std::vector<std::string> const& disabledByDefault, std::vector<Step> const& steps) {
    EnabledStates states(table, defaults);
    EXPECT_EQ(states.Disabled(), disabledByDefault);
    for (Step const& step : steps) {
        states.Change(step.key, step.value);
        EXPECT_EQ(states.Disabled(), step.disabled) << step.why;
    }
}

// The disabled controls of both panels that follow a grain strength of 0.
std::vector<std::string> const kGrainOff = {"CGsh", "CGmi", "CGhi", "CGgo"};
std::vector<std::string> const kGrainSizeOff = {"CGau", "CGff", "CGsr", "CGsa"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(BlackAndWhitePanel, TableFitsTheFilterAndRulesEnableWhatIsInUse) {
    FilterParameters const defaults = Defaults(0);
    PanelTable const& table = BlackAndWhitePanel();
    ExpectTableFitsTheFilter(table, defaults, {"Color", "Tone", "Focus", "Grain", "IR", "Age"});

    std::vector<std::string> const inks = {"BW1p", "BW1c", "BW2p", "BW2c"};
    std::vector<std::string> const focus = {"CFsr", "CFst", "CFsl", "CFbr", "CFlb"};
    std::vector<std::string> const age = {"EXvs", "EXrn", "EXvf", "EXda", "EXds", "DSsi", "DSsl"};
    auto const all = [&](std::vector<std::string> grain, std::vector<std::string> ir,
                         std::vector<std::string> ageOff) {
        return Join({inks, focus, grain, ir, ageOff});
    };
    auto const grainOff = Join({kGrainOff, kGrainSizeOff});
    WalkRules(table, defaults, all(grainOff, {"IRhg"}, age),
              {
                  {"CGst"_key, 10.0, all({"CGsa"}, {"IRhg"}, age), "automatic grain size"},
                  {"CGau"_key, false, all({"CGff", "CGsr"}, {"IRhg"}, age), "absolute size"},
                  {"CGst"_key, 0.0, all(grainOff, {"IRhg"}, age), "no grain"},
                  {"CGau"_key, true, all(grainOff, {"IRhg"}, age), "automatic, no grain"},
                  {"IRho"_key, 1, all(grainOff, {}, age), "halation"},
                  {"EXva"_key, -20, all(grainOff, {}, {"DSsi", "DSsl"}), "white vignette"},
                  {"DSst"_key, 5, all(grainOff, {}, {"DSsl"}), "dust"},
                  {"DSss"_key, 5, all(grainOff, {}, {}), "dust and scratches"},
                  {"DSst"_key, 0, all(grainOff, {}, {}), "scratches keep the size"},
                  {"DSss"_key, 0, all(grainOff, {}, {"DSsi", "DSsl"}), "neither"},
                  {"BW1s"_key, 30, Join({{"BW2p", "BW2c"}, focus, grainOff, {"DSsi", "DSsl"}}),
                   "first ink"},
              });
}

TEST(ColorFilmPanel, TableFitsTheFilterAndRulesEnableWhatIsInUse) {
    FilterParameters const defaults = Defaults(1);
    ExpectTableFitsTheFilter(ColorFilmPanel(true), defaults,
                             {"Color", "Tone", "Strips", "Focus", "Grain", "IR", "Age"});
    PanelTable const table = ColorFilmPanel(false);
    ExpectTableFitsTheFilter(table, defaults, {"Color", "Tone", "Focus", "Grain", "IR", "Age"});

    std::vector<std::string> const focus = {"CFsr", "CFst", "CFsl", "CFbr", "CFlb"};
    std::vector<std::string> const age = {"EXvs", "EXrn", "EXvf", "EXda", "EXds", "DSsi", "DSsl"};
    auto const grainOff = Join({kGrainOff, {"CGgc"}, kGrainSizeOff});
    auto const all = [&](std::vector<std::string> filter, std::vector<std::string> grain,
                         std::vector<std::string> ageOff) {
        return Join({filter, focus, grain, ageOff});
    };
    WalkRules(
        table, defaults, all({"CFfc"}, grainOff, age),
        {
            {"CFfd"_key, 40, all({}, grainOff, age), "filter density"},
            {"CGst"_key, 1.5, all({}, {"CGsa"}, age), "automatic grain size"},
            {"CGau"_key, false, all({}, {"CGff", "CGsr"}, age), "absolute size"},
            {"BWpu"_key, 2.0, all({}, {"CGff", "CGsr"}, age), "push stays enabled"},
            {"EXva"_key, -40, all({}, {"CGff", "CGsr"}, {"DSsi", "DSsl"}), "white vignette"},
            {"EXva"_key, 0, all({}, {"CGff", "CGsr"}, age), "no vignette"},
            {"DSss"_key, 3, all({}, {"CGff", "CGsr"}, {"EXvs", "EXrn", "EXvf", "EXda", "EXds"}),
             "scratches enable size and length"},
            {"CFsa"_key, 0.5,
             Join({{"CFbr", "CFlb", "CGff", "CGsr"}, {"EXvs", "EXrn", "EXvf", "EXda", "EXds"}}),
             "a fractional sharpen amount"},
        });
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
