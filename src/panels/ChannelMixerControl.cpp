/*
 * Keeps the exact grey mix in three doubles, while the sliders and boxes show only whole numbers
 * cut from them. A user's move goes from slider to ChannelMoved, which stores it, lets Equalize
 * rescale the other two, shows those and sends the whole mix as text. A value from outside enters
 * by SetValueWithKey, which sends nothing back. The updating flag separates the control's own
 * slider moves from the user's.
 */
#include "panels/ChannelMixerControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "dialog/CustomSlider.h"
#include "dialog/NumberBoxes.h"
#include "effects/ChannelMixerData.h"
#include "panels/ChannelMixEqualize.h"

namespace {

double ClampToSliders(double v) {
    return std::clamp(v, -kMixLimit, kMixLimit);
}

}  // namespace

ChannelMixerControl::ChannelMixerControl(int key) : key(key) {
    auto* const column = new QVBoxLayout(this);
    // Flush with the other controls of its group.
    column->setContentsMargins(0, 0, 0, 0);
    redSlider = AddRow(column, tr("Red %"), tr("Percent of the red channel to mix into the result"),
                       &redBox);
    greenSlider = AddRow(column, tr("Green %"),
                         tr("Percent of the green channel to mix into the result"), nullptr);
    blueSlider = AddRow(column, tr("Blue %"),
                        tr("Percent of the blue channel to mix into the result"), nullptr);
    equalizeBox = new QCheckBox(tr("Equalize Channels"));
    equalizeBox->setToolTip(tr("Adjust channel contributions to add up to 100%"));
    column->addWidget(equalizeBox);

    // stateChanged also fires when code sets the box, while clicked comes from the user alone, so
    // only a real click records an undo step. It comes after stateChanged, when the new mix has
    // already been sent.
    connect(equalizeBox, &QCheckBox::stateChanged, this,
            &ChannelMixerControl::OnEqualizeCheckboxChanged);
    connect(redSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnRedValueChanged);
    connect(greenSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnGreenValueChanged);
    connect(blueSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnBlueValueChanged);
    connect(equalizeBox, &QCheckBox::clicked, this, &ChannelMixerControl::SendUndoStep);
}

CustomSlider* ChannelMixerControl::AddRow(QVBoxLayout* column, QString const& label,
                                          QString const& tooltip, IntSpinBox** boxOut) {
    auto* const row = new QHBoxLayout;
    auto* const title = new QLabel(label);
    auto* const box = new IntSpinBox;
    box->setFocusPolicy(Qt::StrongFocus);
    box->setRange(int(-kMixLimit), int(kMixLimit));
    // A number is taken when typing ends, not at every digit: each step would equalize again.
    box->setKeyboardTracking(false);
    auto* const slider = new CustomSlider(Qt::Horizontal);
    slider->setRange(int(-kMixLimit), int(kMixLimit));
    slider->setFocusPolicy(Qt::NoFocus);
    // The row above names the channel, so the slider keeps no room for a label of its own.
    slider->setFixedHeight(slider->QSlider::sizeHint().height());
    for (QWidget* part :
         {static_cast<QWidget*>(title), static_cast<QWidget*>(box), static_cast<QWidget*>(slider)})
        part->setToolTip(tooltip);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(box);
    column->addLayout(row);
    column->addWidget(slider);

    // Each drives the other; the loop ends because setting a value already held emits nothing.
    connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    connect(slider, &CustomSlider::AddUndoStep, this, &ChannelMixerControl::SendUndoStep);
    if (boxOut) *boxOut = box;
    return slider;
}

// Takes a mix from outside. Text for another key, or without exactly four fields, leaves
// everything as it was; empty parts are kept, so a doubled space makes a fifth field and is
// refused too.
void ChannelMixerControl::SetValueWithKey(int in_key, QVariant val) {
    if (in_key != key) return;
    QStringList const fields = val.toString().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (fields.size() != 4) return;
    {
        // Unblocked, the change would run OnEqualizeCheckboxChanged, which would rescale the old
        // mix and send it before the new numbers are read.
        QSignalBlocker const quiet(equalizeBox);
        equalizeBox->setChecked(fields[3] == QLatin1String("1"));
    }
    // Read as the render reads them: a number beyond the sliders would be
    // sent back unchanged by the next move of another channel, where no
    // slider could show it.
    mixRed = ChannelMixerData::ReadWeight(fields[0]);
    mixGreen = ChannelMixerData::ReadWeight(fields[1]);
    mixBlue = ChannelMixerData::ReadWeight(fields[2]);
    ShowNumbers({redSlider, greenSlider, blueSlider});
}

void ChannelMixerControl::OnRedValueChanged(int val) {
    ChannelMoved(mixRed, mixGreen, mixBlue, val, greenSlider, blueSlider);
}

void ChannelMixerControl::OnGreenValueChanged(int val) {
    ChannelMoved(mixGreen, mixBlue, mixRed, val, redSlider, blueSlider);
}

void ChannelMixerControl::OnBlueValueChanged(int val) {
    ChannelMoved(mixBlue, mixGreen, mixRed, val, redSlider, greenSlider);
}

// The references are to the mix members themselves, so ShowNumbers reads what is written here.
// With equalizing on, red moved to 50 beside green 40 and blue 20 leaves 50 to share two to one:
// green 33.33 and blue 16.67.
void ChannelMixerControl::ChannelMoved(double& changed, double& first, double& second, int val,
                                       CustomSlider* firstSlider, CustomSlider* secondSlider) {
    // A slider the control moved itself shows a number it already holds; its
    // truncated position must not replace that number.
    if (updating) return;
    changed = val;
    Equalize(changed, first, second);
    // The moved slider already stands at its number, so just the other two are set.
    ShowNumbers({firstSlider, secondSlider});
    SendNewValues();
}

// Does nothing while the box is unchecked, so the three may then add up to any sum.
void ChannelMixerControl::Equalize(double changed, double& first, double& second) {
    if (updating || !equalizeBox->isChecked()) return;
    OtherChannels const others = EqualizeOthers(changed, first, second);
    first = others.first;
    second = others.second;
}

// Puts the stored numbers on the given sliders, cutting off fractions: 33.33 shows as 33 and
// -66.67 as -66. Each slider carries its box along.
void ChannelMixerControl::ShowNumbers(std::initializer_list<CustomSlider*> sliders) {
    // setValue emits valueChanged before it returns, so the flag has to be up around the whole
    // loop or ChannelMoved would store the cut-off numbers.
    updating = true;
    for (CustomSlider* slider : sliders) {
        double const number = slider == redSlider     ? mixRed
                              : slider == greenSlider ? mixGreen
                                                      : mixBlue;
        slider->setValue(int(number));
    }
    updating = false;
}

void ChannelMixerControl::SendUndoStep() {
    emit AddUndoStep();
}

void ChannelMixerControl::OnEqualizeCheckboxChanged(int) {
    if (equalizeBox->isChecked()) {
        // Ticking the box spreads what is missing from 100 evenly: 0, 0, 0 becomes 33.33 each.
        // Clamping can spoil the sum, so Equalize then corrects green and blue around red: 100, 0,
        // -100 moves to 100, 33.33, -66.67 and ends as 100, 0, 0.
        double const share = (100.0 - (mixRed + mixBlue + mixGreen)) / 3.0;
        // Kept inside the sliders' range before the others are shared out.
        mixRed = ClampToSliders(mixRed + share);
        mixGreen = ClampToSliders(mixGreen + share);
        mixBlue = ClampToSliders(mixBlue + share);
        Equalize(mixRed, mixGreen, mixBlue);
        ShowNumbers({redSlider, greenSlider, blueSlider});
    }
    // Sent on unticking too, where the numbers stay and only the flag in the text changes.
    SendNewValues();
}

void ChannelMixerControl::SendNewValues() {
    emit ValueChanged(key, ChannelMixerText(mixRed, mixGreen, mixBlue, equalizeBox->isChecked()));
}
