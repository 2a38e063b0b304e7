/*
 * Edits the tone curves of four channels, each stored as text under its own key. The canvas,
 * sliders, number boxes and eyedroppers all work on the one toneCurve member; a change is
 * flattened to text and sent out with ValueChanged, and AddUndoStep marks where an edit ends.
 * Values from outside come in through SetValueWithKey, which rebuilds one channel and refreshes
 * what is shown. The channel index is shared by the list, the keys and the curve, so the three
 * must keep the same order.
 */
#include "panels/ToneCurveControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialog/ComboNoWheel.h"
#include "dialog/IntSliderControl.h"
#include "dialog/NumberBoxes.h"
#include "effects/FlattenedToneCurve.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "imaging/ZkColor.h"
#include "panels/CanvasBar.h"
#include "panels/ChannelItemDelegate.h"
#include "panels/ColorPickButton.h"
#include "panels/CurveCanvas.h"

namespace {

// The Black and White look edits one grey channel.
bool LiveFilterIsBlackAndWhite() {
    // Without a live filter the answer is no, and the control offers the colour channels. The
    // constructor asks once, so a control keeps its mode for life.
    return pGenFilter && pGenFilter->filter && pGenFilter->filter->filterKind == 0;
}

// A slider position for an adjustment amount: single-precision product,
// truncated; kept inside the sliders' range, since stored texts may hold any
// number.
int SliderPosition(float amount) {
    // Clamping comes before the conversion because a float beyond int's range has no defined
    // result. The product must stay in single precision: position 29 is stored as 0.29f, which is
    // slightly below 0.29; the float product rounds back to 29, but a double product of about
    // 28.9999992 would be cut to 28. An amount of 2.5 gives 100.
    return int(std::clamp(amount * 100.0f, -100.0f, 100.0f));
}

}  // namespace

ToneCurveControl::ToneCurveControl(QWidget*) : grayMode(LiveFilterIsBlackAndWhite()) {
    // The parts are built before the curve is shown, since the refresh at the end writes to the
    // sliders and the number boxes.
    auto* const box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    BuildChannelRow(box);
    BuildCurveGrid(box);
    BuildSliders(box);
    BuildFileButtons(box);

    toneCurve.Reset(ToneCurve::kAllChannels);
    curveCanvas->SetToneCurve(&toneCurve);
    // The position in this list is the channel index: RGB, red, green, blue. SetValueWithKey
    // searches it and the senders index it.
    channelKeys = {"CErg"_key, "CEre"_key, "CEgr"_key, "CEbl"_key};
    // No point is selected yet: the boxes start blank and disabled.
    UpdateSlidersFromValues();
}

void ToneCurveControl::BuildChannelRow(QVBoxLayout* box) {
    auto* const row = new QHBoxLayout;
    auto* const label = new QLabel(tr("Channel:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    channelCombo = new ComboNoWheel;
    channelCombo->setMinimumWidth(90);
    QString const tip = tr("Channel the tone controls will affect");
    label->setToolTip(tip);
    channelCombo->setToolTip(tip);
    if (grayMode) {
        channelCombo->addItem(tr("Gray"));
    } else {
        channelCombo->setItemDelegate(new ChannelItemDelegate(channelCombo));
        channelCombo->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
    }
    // Connected only after the items are in: adding the first one moves the index from -1 to 0,
    // and the slot would then use a canvas and sliders that are not built yet.
    connect(channelCombo, &QComboBox::currentIndexChanged, this,
            &ToneCurveControl::currentChannelChanged);
    row->addStretch();
    row->addWidget(label);
    row->addWidget(channelCombo);
    row->addStretch();
    box->addLayout(row);
}

void ToneCurveControl::BuildCurveGrid(QVBoxLayout* box) {
    auto* const grid = new QGridLayout;
    // The canvas gets the address of this control's own curve, so edits on the canvas and by the
    // sliders meet in one object.
    curveCanvas = new CurveCanvas(&toneCurve, grayMode);
    outputBar = new CanvasBar;
    inputBar = new CanvasBar;
    outputBar->setMinimumSize(15, CurveCanvas::kSide);
    inputBar->setMinimumSize(CurveCanvas::kSide, 15);
    outputBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inputBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    outputBar->setToolTip(
        tr("Displays the output brightness range; click to flip the orientation"));
    inputBar->setToolTip(tr("Displays the input brightness range; click to flip the orientation"));
    grid->addWidget(outputBar, 0, 0, Qt::AlignRight);
    grid->addWidget(curveCanvas, 0, 1);
    grid->addWidget(inputBar, 1, 1);

    auto* const point = new QGridLayout;
    auto makeBox = [](QString const& tip) {
        auto* const spin = new DoubleSpinBox;
        spin->setRange(-1, 100);
        // Focus comes by Tab or click only; Qt's spin boxes would otherwise take it from the mouse
        // wheel too.
        spin->setFocusPolicy(Qt::StrongFocus);
        // The minimum, -1, stands for "no point" and shows blank.
        spin->setSpecialValueText(QStringLiteral("   "));
        spin->setToolTip(tip);
        return spin;
    };
    QString const inputTip = tr("The input value for the selected control point on the curve");
    QString const outputTip = tr("The output value for the selected control point on the curve");
    auto* const inputLabel = new QLabel(tr("Input:"));
    auto* const outputLabel = new QLabel(tr("Output:"));
    inputLabel->setToolTip(inputTip);
    outputLabel->setToolTip(outputTip);
    inputBox = makeBox(inputTip);
    outputBox = makeBox(outputTip);
    deleteButton = new QPushButton(tr("Delete"));
    deleteButton->setToolTip(tr("Deletes the currently selected control point on the curve"));
    // No point is selected at the start; the canvas's selectionChanged switches the button from
    // then on.
    deleteButton->setEnabled(false);

    auto* const droppers = new QHBoxLayout;
    QString const dropperTips[3] = {
        tr("Click to select a point in the preview window that will become pure black"),
        tr("Click to select a point in the preview window that will become neutral gray"),
        tr("Click to select a point in the preview window that will become pure white"),
    };
    // Levels -1, 0 and 1 stand for black, gray and white, and are kept at indexes 0, 1 and 2.
    // setColor gets the same level codes.
    for (int level = -1; level <= 1; ++level) {
        auto* const dropper = new ColorPickButton(level);
        dropper->setToolTip(dropperTips[level + 1]);
        droppers->addWidget(dropper);
        eyedroppers[level + 1] = dropper;
        // This connection is by name and resolved at run time: renaming the slot would still
        // compile, and the click would then do nothing.
        connect(dropper, SIGNAL(clicked()), dropper, SLOT(GetColor()));
        connect(dropper, &ColorPickButton::colorSelected, this, &ToneCurveControl::setColor);
        connect(dropper, &ColorPickButton::ChangeShowOriginal, this,
                &ToneCurveControl::onChangeShowOriginal);
    }
    if (grayMode) Eyedropper(0)->setEnabled(false);

    point->addWidget(inputLabel, 0, 0);
    point->addWidget(inputBox, 0, 1);
    point->setColumnMinimumWidth(2, 40);
    point->addWidget(deleteButton, 0, 3);
    point->addWidget(outputLabel, 1, 0);
    point->addWidget(outputBox, 1, 1);
    point->addLayout(droppers, 1, 3);
    grid->addLayout(point, 2, 1);
    box->addLayout(grid);
    box->setAlignment(grid, Qt::AlignHCenter);

    // Edits on the canvas come back through sendNewCurve, which sends the current channel and
    // refreshes the sliders.
    connect(curveCanvas, &CurveCanvas::curveChanged, this, &ToneCurveControl::sendNewCurve);
    connect(curveCanvas, &CurveCanvas::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    connect(curveCanvas, &CurveCanvas::mouseMoved, this, &ToneCurveControl::OnmouseMoved);
    connect(curveCanvas, &CurveCanvas::selectionChanged, deleteButton, &QWidget::setEnabled);
    connect(deleteButton, &QPushButton::clicked, curveCanvas, &CurveCanvas::deleteSelectedPoint);
    // valueChanged also fires when the program sets a box, so numbers written by OnmouseMoved or
    // UpdateSlidersFromValues reach the canvas as typed ones do.
    connect(inputBox, &QDoubleSpinBox::valueChanged, curveCanvas, &CurveCanvas::changeInput);
    connect(outputBox, &QDoubleSpinBox::valueChanged, curveCanvas, &CurveCanvas::changeOutput);
    // The undo step waits for Enter or the loss of focus, so that typing a number does not leave a
    // step for each digit.
    connect(inputBox, &QAbstractSpinBox::editingFinished, this, &ToneCurveControl::SendUndoStep);
    connect(outputBox, &QAbstractSpinBox::editingFinished, this, &ToneCurveControl::SendUndoStep);
    for (CanvasBar* bar : {outputBar, inputBar}) {
        // A click on either bar repaints both bars and the canvas, so that none of them keeps an
        // old picture.
        connect(bar, &CanvasBar::clicked, this, [this] {
            outputBar->update();
            inputBar->update();
            curveCanvas->update();
        });
    }
}

void ToneCurveControl::BuildSliders(QVBoxLayout* box) {
    // QT_TR_NOOP only marks the texts for lupdate; tr translates them when the sliders are made.
    struct {
        char const* label;
        char const* tooltip;
    } const texts[4] = {
        {QT_TR_NOOP("Contrast"),
         QT_TR_NOOP("Increases or decreases the contrast of the image at the expense of detail in "
                    "highlights and shadows")},
        {QT_TR_NOOP("Shadows"), QT_TR_NOOP("Brightens or darkens only the shadows")},
        {QT_TR_NOOP("Midtones (Brightness)"),
         QT_TR_NOOP("Brightens or darkens strongest in the midtones")},
        {QT_TR_NOOP("Highlights"), QT_TR_NOOP("Brightens or darkens only the highlights")},
    };
    // These keys are plain positions from 0 to 3, not parameter keys. The texts here, the amounts
    // in UpdateSlidersFromValues and the cases in sliderChanged must keep the same order, or a
    // slider would change another amount than its label says.
    for (int key = 0; key < 4; ++key) {
        auto* const slider =
            new IntSliderControl(key, tr(texts[key].label), tr(texts[key].tooltip), -100, 100);
        sliders[key] = slider;
        box->addWidget(slider);
        connect(slider, &ParameterControl::ValueChanged, this, &ToneCurveControl::sliderChanged);
        connect(slider, &SliderControl::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    }
}

void ToneCurveControl::BuildFileButtons(QVBoxLayout* box) {
    struct {
        char const* text;
        char const* tooltip;
        void (ToneCurveControl::*slot)();
    } const buttons[3] = {
        {QT_TR_NOOP("Load"), QT_TR_NOOP("Load previously saved tone settings from a file"),
         &ToneCurveControl::Load},
        {QT_TR_NOOP("Save"), QT_TR_NOOP("Save the current tone settings to a file"),
         &ToneCurveControl::Save},
        {QT_TR_NOOP("Reset"), QT_TR_NOOP("Resets all the tone controls to their default position"),
         &ToneCurveControl::Reset},
    };
    auto* const row = new QHBoxLayout;
    row->addStretch();
    for (auto const& b : buttons) {
        auto* const button = new QPushButton(tr(b.text));
        // The untranslated text serves as the name, so a button can be found in whatever language
        // the dialog is shown.
        button->setObjectName(QString::fromLatin1(b.text));
        button->setToolTip(tr(b.tooltip));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, b.slot);
        row->addWidget(button);
    }
    row->addStretch();
    box->addLayout(row);
}

void ToneCurveControl::SetValueWithKey(int in_key, QVariant val) {
    // The position found is also the channel index: the third key, "CEgr", gives 2, green. A key
    // of another control gives -1 and is ignored.
    int const ch = int(channelKeys.indexOf(in_key));
    if (ch < 0) return;
    auto const channel = static_cast<ToneCurve::enChannel>(ch);
    FlattenedToneCurve storage;
    // The reset comes first, so nothing of the channel's former curve is left when the new text is
    // read or fails to read.
    toneCurve.Reset(channel);
    // Text that does not read leaves the channel the identity.
    if (storage.SetCurveDataFromText(ch, val.toString())) toneCurve.Unflatten(storage, channel);
    curveCanvas->update();
    // The sliders show one channel at a time; a value for another channel must not move them.
    if (ch == currentChannel) UpdateSlidersFromValues();
}

void ToneCurveControl::sendNewCurve() {
    // The whole curve is flattened, but only the current channel's text is sent.
    FlattenedToneCurve const storage = toneCurve.Flatten();
    emit ValueChanged(channelKeys[currentChannel], storage.GetCurveDataAsText(currentChannel));
    UpdateSlidersFromValues();
}

// For changes that may touch more than the current channel: one ValueChanged goes out for each
// channel, in gray mode too. The callers add a single undo step after the whole set.
void ToneCurveControl::sendAllCurves() {
    for (int ch = 0; ch < ToneCurve::kChannels; ++ch) {
        FlattenedToneCurve const storage = toneCurve.Flatten();
        emit ValueChanged(channelKeys[ch], storage.GetCurveDataAsText(ch));
    }
}

void ToneCurveControl::UpdateSlidersFromValues() {
    ToneCurve::enChannel const ch = Current();
    float const amounts[4] = {toneCurve.GetContrast(ch), toneCurve.GetShadows(ch),
                              toneCurve.GetMidtones(ch), toneCurve.GetHighlights(ch)};
    for (int key = 0; key < 4; ++key)
        sliders[key]->SetValueWithKey(key, SliderPosition(amounts[key]));
    // A selection of -1 means that no point is selected; the boxes then go blank and take no
    // input. With a point selected they are left alone here, and OnmouseMoved fills them.
    if (toneCurve.GetSelection(ch) == -1.0f) {
        inputBox->setValue(-1);
        outputBox->setValue(-1);
        inputBox->setEnabled(false);
        outputBox->setEnabled(false);
    }
}

void ToneCurveControl::sliderChanged(int key, QVariant val) {
    // Slider positions are hundredths of the curve's amounts: 37 becomes 0.37, and SliderPosition
    // is the way back.
    float const amount = val.toFloat() / 100.0f;
    ToneCurve::enChannel const ch = Current();
    switch (key) {
        case 0:
            toneCurve.SetContrast(ch, amount);
            break;
        case 1:
            toneCurve.SetShadows(ch, amount);
            break;
        case 2:
            toneCurve.SetMidtones(ch, amount);
            break;
        case 3:
            toneCurve.SetHighlights(ch, amount);
            break;
        default:
            break;
    }
    curveCanvas->update();
    // Sends the new text and also sets all four sliders again from the curve, so they show what it
    // holds.
    sendNewCurve();
}

void ToneCurveControl::currentChannelChanged(int index) {
    // A combo box reports -1 when it has no current item, which is no channel.
    if (index < 0 || index >= ToneCurve::kChannels) return;
    currentChannel = index;
    curveCanvas->SetChannel(index);
    curveCanvas->update();
    UpdateSlidersFromValues();
}

void ToneCurveControl::SelectChannel(int index) {
    // The grey look's list has one channel: the others are not there to pick.
    if (index >= channelCombo->count()) return;
    // A changed index runs currentChannelChanged at once, which switches the canvas and sliders.
    // An unchanged index sends no signal; the assignment below then still brings currentChannel in
    // line with the list.
    channelCombo->setCurrentIndex(index);
    currentChannel = index;
}

void ToneCurveControl::setRGBChannel() {
    SelectChannel(0);
}

void ToneCurveControl::setRedChannel() {
    SelectChannel(1);
}

void ToneCurveControl::setGreenChannel() {
    SelectChannel(2);
}

void ToneCurveControl::setBlueChannel() {
    SelectChannel(3);
}

void ToneCurveControl::OnmouseMoved(float x, float y, bool selected, bool readonly) {
    // The curve's coordinates run from 0 to 1 and the boxes show percent: x = 0.25 reads 25.
    inputBox->setValue(100.0 * x);
    outputBox->setValue(100.0 * y);
    // Without a selected point the boxes end at -1, their blank value, whatever the position was.
    if (!selected) {
        inputBox->setValue(-1);
        outputBox->setValue(-1);
    }
    inputBox->setEnabled(!readonly);
    outputBox->setEnabled(!readonly);
}

// Canvas, sliders and number boxes all end their edits here, so the owner has one signal to listen
// to.
void ToneCurveControl::SendUndoStep() {
    emit AddUndoStep();
}

void ToneCurveControl::Reset() {
    toneCurve.Reset(ToneCurve::kAllChannels);
    // All channels were reset, so all are sent, whichever one is shown.
    sendAllCurves();
    curveCanvas->update();
    // Needed because sendAllCurves, unlike sendNewCurve, does not refresh the sliders.
    UpdateSlidersFromValues();
    // Comes last, when the new values have already been sent.
    emit AddUndoStep();
}

void ToneCurveControl::setColor(int level, QRgb color) {
    ZkColor picked;
    picked.SetRGB(qRed(color), qGreen(color), qBlue(color));
    // The level is the one its eyedropper was built with. The black and white points are told
    // whether the look is gray; the gray point takes the colour alone.
    switch (level) {
        case 0:
            toneCurve.SetGrayPoint(picked);
            break;
        case 1:
            toneCurve.SetWhitePoint(picked, grayMode);
            break;
        case -1:
            toneCurve.SetBlackPoint(picked, grayMode);
            break;
        default:
            break;
    }
    // A picked colour has red, green and blue parts, so the channels are sent together and one
    // undo step covers them.
    sendAllCurves();
    curveCanvas->update();
    emit AddUndoStep();
}

void ToneCurveControl::onChangeShowOriginal(bool val) {
    // Passes the eyedropper's request on, since the preview belongs to the owner and not to this
    // control.
    emit ChangeShowOriginal(val);
}
