/*
 * Builds a dialog of option controls, fills them from QSettings and stores them again when OK is
 * pressed. The constructor makes the controls first, since the group builders lay them out, then
 * wires the signals, and calls ReadSettings after that because stored colours reach the colour
 * controls through the setBackgroundColor signal. A change of matte style or colour runs UpdateUI,
 * which redraws the style list's icons and shows the group that belongs to the style. Until OnOk
 * calls WriteSettings, edits live in the controls alone, so Cancel leaves the store as it was.
 */
#include "app/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/BaseGraphicsApplication.h"
#include "dialog/ColorControl.h"
#include "dialog/NumberBoxes.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"

namespace {

constexpr int kDefaultSpeedFactor = 50;
constexpr bool kDefaultProgressivePreview = true;
constexpr int kDefaultMatteStyle = PreferencesDialog::kCheckerboard;
QString const kDefaultColor1 = QStringLiteral("RGB: 204 204 204 ");
QString const kDefaultColor2 = QStringLiteral("RGB: 255 255 255 ");
QString const kDefaultMatteColor = QStringLiteral("RGB: 0 255 255 ");
constexpr int kDefaultGridSize = 8;
// An index into the frequency list, not a number of days: 1 is the second item, Weekly. Reordering
// that list changes what this default and the stored indexes mean.
constexpr int kDefaultFrequency = 1;
constexpr int kIconSide = 16;

// The live look's subgroup of the filter dialog's group: the progressive
// preview is chosen per look.
QString FilterSubgroup() {
    // Reading and writing both open the group by this name, so a preview choice comes back for the
    // look it was stored under.
    return pGenFilter ? pGenFilter->filter->GetInternalFilterName() : QString();
}

QString PreviousProduct() {
    BaseGraphicsApplication const* const app = BaseGraphicsApplication::Instance();
    return app ? app->PreviousProduct() : QString();
}

// A stored list index outside the list reads as the default, so that OK never
// stores an index of no item.
int ListIndex(QSettings const& settings, QString const& key, QComboBox const& list, int fallback) {
    // The key is looked up in whatever group the caller has open. With five items, a stored 7 or
    // -1 gives the fallback; a value that is no number converts to 0 and so picks the first item,
    // not the fallback.
    int const index = settings.value(key, fallback).toInt();
    return index >= 0 && index < list.count() ? index : fallback;
}

QColor Rgb(ZkColor const& color) {
    unsigned char rgb[3];
    color.GetRGB(rgb);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Made without a parent: the layout that takes the label hands it to the widget the layout belongs
// to, which then deletes it.
QLabel* Label(QString const& text, QString const& toolTip = QString()) {
    auto* const label = new QLabel(text);
    label->setToolTip(toolTip);
    return label;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    // The controls have no parent yet. They pass to the group boxes when the Make methods put them
    // in layouts, so they must all exist before the left column is built below.
    progressivePreview = new QCheckBox(tr("Use progressive preview"));
    progressivePreview->setToolTip(
        tr("Uncheck this box if you want to disable the progressive refinement in the preview"));
    newLayer = new QCheckBox(tr("Disable Output On New Layer"));
    newLayer->setToolTip(
        tr("Disable the feature that renders the results of the filter on a new layer"));
    askBeforeConnecting = new QCheckBox(tr("Ask me before making a network connection"));

    speedSlider = new QSlider(Qt::Horizontal);
    // The range is set before ReadSettings sets a value, so a stored number outside it is clamped:
    // 150 becomes 100.
    speedSlider->setRange(0, 100);
    speedSlider->setTickInterval(25);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setToolTip(tr("Favor Memory or Speed"));

    gridSize = new IntSpinBox();
    gridSize->setRange(2, 30);
    gridSize->setToolTip(tr("Size of squares in checkerboard pattern"));

    color1 = new ColorControl(kCheckerboardColor1, tr("Color 1"), tr("Color 1"), false);
    color2 = new ColorControl(kCheckerboardColor2, tr("Color 2"), tr("Color 2"), false);
    matteColor = new ColorControl(kMatteColor, tr("Color"), tr("Custom Matte Color"), false);
    color1->setObjectName(QStringLiteral("color1"));
    color2->setObjectName(QStringLiteral("color2"));
    matteColor->setObjectName(QStringLiteral("matteColor"));
    for (ColorControl* const control : {color1, color2, matteColor}) {
        control->layout()->setContentsMargins(3, 1, 3, 1);
    }

    frequencyList = new QComboBox();
    frequencyList->addItems(
        {tr("Daily"), tr("Weekly"), tr("Monthly"), tr("Every 6 months"), tr("Never")});
    matteStyleList = new QComboBox();
    // The items must keep the MatteStyle order, because UpdateUI, the icons and the stacked pages
    // all take the index as the style. The first item, index 0, is the checkerboard, and it
    // becomes current as soon as the empty list is filled.
    matteStyleList->addItems(
        {tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    matteStyleList->setToolTip(
        tr("Changes the way the background is drawn on images with transparency"));
    importStatus = new QLabel();
    // Named for the tests that drive the dialog.
    progressivePreview->setObjectName(QStringLiteral("progressivePreview"));
    newLayer->setObjectName(QStringLiteral("newLayer"));
    askBeforeConnecting->setObjectName(QStringLiteral("askBeforeConnecting"));
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    gridSize->setObjectName(QStringLiteral("gridSize"));
    frequencyList->setObjectName(QStringLiteral("frequencyList"));
    matteStyleList->setObjectName(QStringLiteral("matteStyleList"));
    importStatus->setObjectName(QStringLiteral("importStatus"));

    auto* const left = new QVBoxLayout();
    left->addWidget(MakePerformanceGroup());
    left->addWidget(MakeTransparencyGroup());
    left->addWidget(MakeMessageCheckGroup());
    left->addWidget(MakeMiscellaneousGroup());

    auto* const ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setToolTip(tr("Close the dialog and apply changes"));
    ok->setDefault(true);
    auto* const cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setToolTip(tr("Close the dialog and discard changes"));
    auto* const right = new QVBoxLayout();
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addStretch();

    auto* const top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An emission reaches all three controls, and the key in it says which one is meant. These
    // connections must stand before ReadSettings, which emits the stored colours; made later, the
    // controls would miss them. ValueChanged leads back to UpdateUI so that the icons follow a
    // newly picked colour.
    for (ColorControl* const control : {color1, color2, matteColor}) {
        connect(this, &PreferencesDialog::setBackgroundColor, control,
                &ColorControl::SetValueWithKey);
        connect(control, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }

    ReadSettings();
    // The dialog now follows its layout's size hint, and the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(tr("Preferences"));
}

QGroupBox* PreferencesDialog::MakePerformanceGroup() {
    auto* const group = new QGroupBox(tr("Performance"));
    auto* const row = new QHBoxLayout();
    row->addWidget(Label(tr("Memory")));
    row->addWidget(speedSlider);
    row->addWidget(Label(tr("Speed")));
    auto* const column = new QVBoxLayout(group);
    column->addLayout(row);
    column->addWidget(progressivePreview);
    return group;
}

// Places the matte controls made by the constructor and creates checkerboardGroup and
// matteColorGroup, which are null until then. UpdateUI uses both pointers without a check, so it
// must not run before this method has made them.
QGroupBox* PreferencesDialog::MakeTransparencyGroup() {
    auto* const group = new QGroupBox(tr("Transparency Settings"));
    auto* const styleRow = new QHBoxLayout();
    styleRow->addWidget(Label(tr("Style: "), matteStyleList->toolTip()));
    styleRow->addWidget(matteStyleList);
    styleRow->addStretch();

    checkerboardGroup = new QGroupBox(tr("Checkerboard"));
    checkerboardGroup->setObjectName(QStringLiteral("checkerboardGroup"));
    auto* const grid = new QGridLayout(checkerboardGroup);
    grid->addWidget(color1, 0, 0);
    grid->addWidget(color2, 1, 0);
    auto* const sizeRow = new QHBoxLayout();
    sizeRow->addWidget(Label(tr("Grid Size (pixels)"), gridSize->toolTip()));
    sizeRow->addWidget(gridSize);
    sizeRow->addStretch();
    grid->addLayout(sizeRow, 0, 2);
    auto* const reset = new QPushButton(tr("Reset to Default"));
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setToolTip(tr("Reset the checkerboard parameters to the factory default"));
    grid->addWidget(reset, 1, 2);
    // Column 1 holds nothing: it is a gap of at least 30 pixels between the colours and the size
    // and reset controls.
    grid->setColumnMinimumWidth(1, 30);
    gridSize->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gridSize->setFocusPolicy(Qt::StrongFocus);
    reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    matteColorGroup = new QGroupBox(tr("Matte Color"));
    matteColorGroup->setObjectName(QStringLiteral("matteColorGroup"));
    auto* const matteColumn = new QVBoxLayout(matteColorGroup);
    matteColumn->addWidget(matteColor);
    matteColumn->addStretch();

    // One page per matte style; the plain mattes need nothing more.
    auto* const pages = new QStackedLayout();
    pages->addWidget(checkerboardGroup);
    // The loop adds blank pages 1 to 3, so the colour group lands on page 4, which equals
    // kCustomMatte. That lets the list's index go straight to setCurrentIndex below; a new style
    // needs its page at the matching place.
    for (int page = kBlackMatte; page <= kWhiteMatte; ++page) pages->addWidget(new QWidget());
    pages->addWidget(matteColorGroup);

    auto* const column = new QVBoxLayout(group);
    column->addLayout(styleRow);
    column->addLayout(pages);

    // A change of index both refreshes the icons and groups and turns the page. The list and the
    // stack both start at index 0, so they agree even when no change has been signalled yet.
    connect(matteStyleList, &QComboBox::currentIndexChanged, this, &PreferencesDialog::UpdateUI);
    connect(matteStyleList, &QComboBox::currentIndexChanged, pages,
            &QStackedLayout::setCurrentIndex);
    connect(reset, &QPushButton::clicked, this, &PreferencesDialog::ResetCheckerboardToDefaults);
    return group;
}

QGroupBox* PreferencesDialog::MakeMessageCheckGroup() {
    auto* const group = new QGroupBox(tr("Sundrel"));
    group->setToolTip(
        tr("This program can use an internet connection to check\n for product "
           "updates and special offers."));
    auto* const row = new QHBoxLayout();
    row->addWidget(Label(tr("Message checking frequency: ")));
    row->addWidget(frequencyList);
    auto* const column = new QVBoxLayout(group);
    column->addLayout(row);
    column->addWidget(askBeforeConnecting);
    return group;
}

QGroupBox* PreferencesDialog::MakeMiscellaneousGroup() {
    auto* const group = new QGroupBox(tr("Miscellaneous"));
    auto* const run = new QPushButton(tr("Run"));
    run->setObjectName(QStringLiteral("runButton"));
    run->setToolTip(
        tr("The user settings from the old version are imported automatically.\nUse "
           "this button if you want to force the process to run again."));
    auto* const row = new QHBoxLayout();
    row->addWidget(run);
    row->addWidget(importStatus);
    auto* const column = new QVBoxLayout(group);
    column->addWidget(newLayer);
    column->addLayout(row);
    connect(run, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);
    return group;
}

// Sets the controls from the store, or from the defaults where a key is missing, and so drops
// edits not yet stored. It relies on the constructor's connections for the colours.
void PreferencesDialog::ReadSettings() {
    QSettings settings;
    speedSlider->setValue(settings.value(SPEED_FAVOR_FACTOR_STR, kDefaultSpeedFactor).toInt());
    newLayer->setChecked(settings.value(OUTPUT_ON_NEW_LAYER_STR, false).toBool());

    settings.beginGroup(SUNDREL_GROUP);
    frequencyList->setCurrentIndex(
        ListIndex(settings, MESSAGE_CHECK_FREQ_STR, *frequencyList, kDefaultFrequency));
    askBeforeConnecting->setChecked(settings.value(PROMPT_BEFORE_CONNECT_STR, false).toBool());
    settings.endGroup();

    // Two groups are opened, one inside the other, because the preview choice and the import mark
    // are kept per look. The endGroup after them closes the look's group alone, so the colours,
    // matte style and grid size below come from the outer group and are shared between looks.
    settings.beginGroup(FILTER_DIALOG_GROUP);
    settings.beginGroup(FilterSubgroup());
    progressivePreview->setChecked(
        settings.value(USE_PROGRESSIVE_PREVIEW_STR, kDefaultProgressivePreview).toBool());
    if (settings.value(USER_SETTINGS_IMPORTED_STR, false).toBool()) {
        importStatus->setText(PreviousProduct() +
                              tr(" user settings have already been imported.\nPress this button "
                                 "if you want to do it again."));
    } else {
        importStatus->setText(tr("Please press the button to import \n") + PreviousProduct() +
                              tr(" user settings."));
    }
    settings.endGroup();

    emit setBackgroundColor(kMatteColor,
                            settings.value(CUSTOM_BACKGROUND_COLOR_STR, kDefaultMatteColor));
    emit setBackgroundColor(kCheckerboardColor1,
                            settings.value(PREVIEW_CHECKERBOARD_COLOR_1_STR, kDefaultColor1));
    emit setBackgroundColor(kCheckerboardColor2,
                            settings.value(PREVIEW_CHECKERBOARD_COLOR_2_STR, kDefaultColor2));
    matteStyleList->setCurrentIndex(
        ListIndex(settings, PREVIEW_MATTE_STR, *matteStyleList, kDefaultMatteStyle));
    gridSize->setValue(settings.value(PREVIEW_CHECKBOARD_SIZE_STR, kDefaultGridSize).toInt());
    settings.endGroup();
    // Needed although a change of style already calls it: setCurrentIndex signals nothing when the
    // stored style equals the current one, such as 0 in a new dialog, and the matte colour group
    // would then not be hidden here.
    UpdateUI();
}

// Mirrors ReadSettings group by group. A key moved to another group in one method must move in the
// other too, or the stored value is not found again and the default returns.
void PreferencesDialog::WriteSettings() {
    QSettings settings;
    settings.setValue(SPEED_FAVOR_FACTOR_STR, speedSlider->value());
    settings.setValue(OUTPUT_ON_NEW_LAYER_STR, newLayer->isChecked());

    settings.beginGroup(SUNDREL_GROUP);
    settings.setValue(MESSAGE_CHECK_FREQ_STR, frequencyList->currentIndex());
    settings.setValue(PROMPT_BEFORE_CONNECT_STR, askBeforeConnecting->isChecked());
    settings.endGroup();

    settings.beginGroup(FILTER_DIALOG_GROUP);
    settings.beginGroup(FilterSubgroup());
    settings.setValue(USE_PROGRESSIVE_PREVIEW_STR, progressivePreview->isChecked());
    settings.endGroup();
    settings.setValue(CUSTOM_BACKGROUND_COLOR_STR,
                      matteColor->GetSelectedColor().GetComponentsAsText());
    settings.setValue(PREVIEW_CHECKERBOARD_COLOR_1_STR,
                      color1->GetSelectedColor().GetComponentsAsText());
    settings.setValue(PREVIEW_CHECKERBOARD_COLOR_2_STR,
                      color2->GetSelectedColor().GetComponentsAsText());
    settings.setValue(PREVIEW_MATTE_STR, matteStyleList->currentIndex());
    settings.setValue(PREVIEW_CHECKBOARD_SIZE_STR, gridSize->value());
    settings.endGroup();
}

void PreferencesDialog::doUpdate() {}

void PreferencesDialog::OnOk() {
    // Stored before accept, so code that reacts to the accepted dialog already finds the new
    // values in the settings.
    WriteSettings();
    accept();
}

// Runs on a change of style or colour and at the end of loading and resetting. Setting the item
// icons leaves the list's index alone, so this does not trigger itself. At most one of the two
// groups is shown; for the black, gray and white mattes both are hidden and disabled.
void PreferencesDialog::UpdateUI() {
    FillBackgroundStyleImages();
    int const style = matteStyleList->currentIndex();
    bool const custom = style == kCustomMatte;
    checkerboardGroup->setEnabled(style == kCheckerboard);
    checkerboardGroup->setVisible(style == kCheckerboard);
    matteColorGroup->setEnabled(custom);
    matteColorGroup->setVisible(custom);
}

// Draws one 16 by 16 icon per style from a common frame: a black line, a white line, then a 12 by
// 12 field covering pixels 2 to 13 both ways, filled with the style's colour. The checkerboard and
// custom icons take their colours from the controls, so they are out of date after a colour change
// until this runs again.
void PreferencesDialog::FillBackgroundStyleImages() {
    matteStyleList->setIconSize(QSize(kIconSide, kIconSide));
    QImage base(kIconSide, kIconSide, QImage::Format_RGB32);
    QRect const whole = base.rect();
    QRect const inside = whole.adjusted(2, 2, -2, -2);
    {
        // The first fill covers the whole image, since a new QImage starts with undefined pixels.
        // The enclosing block ends the painter before the image is copied or turned into an icon.
        QPainter painter(&base);
        painter.fillRect(whole, Qt::black);
        painter.fillRect(whole.adjusted(1, 1, -1, -1), Qt::white);
        painter.fillRect(inside, Qt::black);
    }
    auto const filled = [&](QColor const& color) {
        // Works on a copy so that the frame's field stays black and can itself serve as the black
        // matte's icon. The unnamed painter ends with its statement, before the image is returned.
        QImage icon = base.copy();
        QPainter(&icon).fillRect(inside, color);
        return icon;
    };

    // Two by two squares of 6 pixels in the two checkerboard colours.
    QImage checkerboard = filled(Rgb(color1->GetSelectedColor()));
    {
        QPainter painter(&checkerboard);
        QColor const second = Rgb(color2->GetSelectedColor());
        // A QRect made from two points includes both, and right() of a 16 pixel wide rectangle is
        // 15. So this square runs from 2 to 7 and the next one from 8 to 13, while the first
        // colour stays in the other two corners.
        painter.fillRect(QRect(QPoint(2, 2), QPoint(whole.right() - 8, whole.bottom() - 8)),
                         second);
        painter.fillRect(QRect(QPoint(8, 8), QPoint(whole.right() - 2, whole.bottom() - 2)),
                         second);
    }
    matteStyleList->setItemIcon(kCheckerboard, QPixmap::fromImage(checkerboard));
    matteStyleList->setItemIcon(kBlackMatte, QPixmap::fromImage(base));
    matteStyleList->setItemIcon(kGrayMatte, QPixmap::fromImage(filled(Qt::gray)));
    matteStyleList->setItemIcon(kWhiteMatte, QPixmap::fromImage(filled(Qt::white)));
    matteStyleList->setItemIcon(kCustomMatte,
                                QPixmap::fromImage(filled(Rgb(matteColor->GetSelectedColor()))));
}

// Changes the controls alone: nothing is stored until OK, and the matte style and custom matte
// colour stay as they are. UpdateUI comes last so that the icons are drawn after the new colours
// have been sent.
void PreferencesDialog::ResetCheckerboardToDefaults() {
    emit setBackgroundColor(kCheckerboardColor1, kDefaultColor1);
    emit setBackgroundColor(kCheckerboardColor2, kDefaultColor2);
    gridSize->setValue(kDefaultGridSize);
    UpdateUI();
}
