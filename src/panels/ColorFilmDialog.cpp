/*
 * Builds the look's panel from a table, with the strip tab if the settings ask for it, then adds
 * window-wide channel shortcuts to the curve editor. Control changes go through the panel's rules,
 * and a changed layer picture refreshes the view.
 */
#include "panels/ColorFilmDialog.h"

#include <QKeySequence>
#include <QSettings>
#include <QShortcut>

#include "effects/layers/LayerPictureChanges.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "panels/FilmPanelTables.h"
#include "panels/FilmPanelWiring.h"
#include "panels/FitTabTitles.h"
#include "panels/PanelBuilder.h"
#include "panels/PanelRules.h"
#include "panels/ToneCurveControl.h"

namespace {

// Read once per dialog; nothing in the program writes it.
bool ShowStripTab() {
    // The setting is kept per filter, under the filter's internal name, so pGenFilter and its
    // filter must be set before the controls are built. Without a stored value the tab stays out.
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    settings.beginGroup(pGenFilter->filter->GetInternalFilterName());
    return settings.value(SHOW_STRIP_TAB_STR, false).toBool();
}

}  // namespace

ColorFilmDialog::ColorFilmDialog(QWidget* parent) : FilterDialog(parent) {
    connect(&LayerPictureChanges::Shared(), &LayerPictureChanges::Changed, this,
            &FilterDialog::UpdateView);
}

void ColorFilmDialog::InitParameterControls() {
    BuildPanel(*this, ColorFilmPanel(ShowStripTab()));
    ConnectToneCurveEditor(*this);
    FitTabTitles(tabArea);
    // The editor can be looked up only once BuildPanel has run; without one there are no shortcuts
    // to make.
    ToneCurveControl* const editor = ToneCurveEditorOf(*this);
    if (!editor) return;
    // Whichever tab is shown, Alt+2..5 pick the curve's channel.
    auto channelKey = [this, editor](int digit, void (ToneCurveControl::*choose)()) {
        // Owned by the dialog, so the shortcuts go with it.
        auto* const shortcut = new QShortcut(QKeySequence(Qt::ALT | digit), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, editor, choose);
    };
    channelKey(Qt::Key_2, &ToneCurveControl::setRGBChannel);
    channelKey(Qt::Key_3, &ToneCurveControl::setRedChannel);
    channelKey(Qt::Key_4, &ToneCurveControl::setGreenChannel);
    channelKey(Qt::Key_5, &ToneCurveControl::setBlueChannel);
}

void ColorFilmDialog::UpdateUIState(int key, QVariant value) {
    // The rules are the same with or without the strip tab.
    ApplyPanelRules(ColorFilmPanel(false), ControlsByKey(), this, key, value);
}
