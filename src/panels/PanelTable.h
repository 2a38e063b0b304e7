#pragma once

#include <vector>

#include "panels/EnablingRules.h"

// A film dialog's parameter panel as data: its controls in the order they are
// built, each with its tab, group, class, key and texts, and the rules that
// enable controls depending on others. The dialog builds the panel from the
// table and enables controls by the rules. A slider offers the range its key
// is registered with, the range every stored value is held to.

enum class ControlClass {
    Checkbox,
    IntSlider,
    DoubleSlider,
    Color,
    ListBox,
    RandomSeed,
    ToneCurve,
    ChannelMixer,
    LayerComposition,
};

// The class name the built control answers.
char const* ControlClassName(ControlClass kind);

enum class Placement {
    // The framework's "Output On New Layer" and "Overall Intensity", made by
    // the dialog itself on the first page.
    Framework,
    // In the column of the page.
    Page,
    // In the group box named by the entry.
    Group,
    // Beside the other Row entries that follow it directly, in one row of the
    // page's column, registered without a minimum width.
    Row,
};

struct ListItem {
    int value;
    char const* text;
};

struct PanelControl {
    char const* tab;
    char const* group;  // null unless placed in a group
    Placement placement;
    ControlClass kind;
    int key;
    // Null where the control has texts of its own.
    char const* label = nullptr;
    char const* tooltip = nullptr;
    // The list's items: the codes its key is registered with, in this order.
    std::vector<ListItem> items = {};
};

struct PanelTable {
    // The translation context of the panel's texts, with which the table
    // marks each of them for Qt's lupdate (kFilmPanelContext for the film
    // panels, which share rows).
    char const* context;
    std::vector<PanelControl> controls;
    std::vector<enabling::Rule> rules;
    // A tab whose page column has 1-pixel margins; null for none.
    char const* tightTab = nullptr;
};
