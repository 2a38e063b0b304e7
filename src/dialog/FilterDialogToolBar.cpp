// The tool bar above the preview: the preview tools, the zoom commands and
// entry, the split view, hold-to-compare and the help button.
#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>

#include "dialog/ComboNoWheel.h"
#include "dialog/CustomButton.h"
#include "dialog/FilterDialog.h"
#include "dialog/ToolBarParts.h"
#include "dialog/ZoomLineEdit.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"

namespace {

QIcon ToolIcon(QString const& name) {
    QIcon icon;
    // The name is put into a resource path: "hand" gives :/icons/hand_24_normal.png here and
    // hand_24_active.png for the active mode.
    icon.addFile(QStringLiteral(":/icons/%1_24_normal.png").arg(name), QSize(), QIcon::Normal,
                 QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/%1_24_active.png").arg(name), QSize(), QIcon::Active,
                 QIcon::Off);
    return icon;
}

}  // namespace

CustomButton* FilterDialog::AddToolButton(QToolBar* bar, QString const& icon,
                                          QString const& toolTip, void (FilterDialog::*slot)()) {
    // Created without a parent; adding it to the bar hands it over to the bar.
    auto* button = new CustomButton();
    button->setIcon(ToolIcon(icon));
    // A click toggles a checkable button before the slot runs, and nothing here makes the tools
    // exclusive. Each tool's slot therefore sets the state of all the tool buttons itself.
    button->setCheckable(true);
    button->setToolTip(toolTip);
    // Clicking a tool leaves the keyboard focus where it was, for instance in the zoom entry.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, slot);
    bar->addWidget(button);
    return button;
}

QToolBar* FilterDialog::CreateToolBar() {
    auto* bar = new QToolBar(tr("ToolBar"));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    handButton =
        AddToolButton(bar, QStringLiteral("hand"),
                      tr("Switches to the Move tool; moves the image within the preview window."),
                      &FilterDialog::setHandDrag);
    // Only marks the button: setChecked does not emit clicked, so setHandDrag is not run from
    // here.
    handButton->setChecked(true);
    zoomButton =
        AddToolButton(bar, QStringLiteral("magnifying_glass"),
                      tr("Switches to the Zoom tool; zooms in or out of the preview window."),
                      &FilterDialog::setZoomTool);
    // Stays null for a filter without in-preview controls, so code using this button must allow
    // for null, as SetChecked does.
    inPreviewButton = nullptr;
    if (pGenFilter->filter->HasInPreviewControls()) {
        inPreviewButton =
            AddToolButton(bar, QStringLiteral("inpreview"),
                          tr("Switches to the Adjustment Tool; used to adjust the controls in the "
                             "preview that are specific to this filter"),
                          &FilterDialog::setInPreviewTool);
    }

    bar->addSeparator();
    bar->addAction(oneToOneAction);
    bar->addAction(fitAction);

    zoomEdit = new ZoomLineEdit();
    zoomCombo = ToolBarParts::CreateZoomCombo(zoomEdit);
    bar->addWidget(zoomCombo);
    bar->addSeparator();

    splitModeCombo = ToolBarParts::CreateSplitModeCombo();
    // Connected once the combo has been created, so choices made during its creation do not reach
    // the handler. Later index changes do, including those made by code such as RestoreSettings.
    connect(splitModeCombo, &QComboBox::currentIndexChanged, this,
            &FilterDialog::HandleSplitModeChange);
    bar->addWidget(splitModeCombo);

    auto* original = new QToolButton(this);
    original->setText(tr("Original"));
    original->setToolTip(tr("Press to show original image"));
    // Press and release are wired separately, rather than a click, so the original shows just
    // while the button is held down.
    connect(original, &QToolButton::pressed, this, &FilterDialog::originalPressed);
    connect(original, &QToolButton::released, this, &FilterDialog::originalReleased);
    bar->addWidget(original);

    zoomCombo->setStyleSheet(QStringLiteral("QWidget { font-size:11pt; }"));
    // A widget does not take ownership of its style, so toolBarStyle has to outlive both combos.
    zoomCombo->setStyle(&toolBarStyle);
    splitModeCombo->setStyle(&toolBarStyle);
    bar->setStyleSheet(QStringLiteral("QToolBar {spacing: 1px;}"));

    bar->addSeparator();
    bar->addWidget(CreateHelpToolButton());
    bar->setIconSize(QSize(24, 24));
    return bar;
}
