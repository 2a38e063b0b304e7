/*
 * Joins a column of rows to a MultipleLayers list. An incoming text is parsed into the list and
 * CopyLayerDataToControl shows its current layer; a change in a row goes into that layer, and
 * SendValueChangedSignal sends the whole list back as text. Since filling a row can set off its
 * own slot, the order in which rows are filled matters. A chosen picture is checked by name at
 * once and in full later, and a failed check switches its layer off and queues a report.
 */
#include "panels/LayerCompositionControl.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "dialog/CheckboxControl.h"
#include "dialog/IntSliderControl.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureFullCheck.h"

namespace {

// The keys of the two inner controls; they reach only this control.
constexpr int kVisibleKey = 0;
constexpr int kOpacityKey = 1;

// A new layer as the layer combo box offers it.
constexpr int kNewLayer = -1;

// Label and combo box start without a parent; they get one when the row joins a column that
// already sits on a widget, which then owns them.
QComboBox* AddComboRow(QVBoxLayout* column, QString const& label, QString const& tooltip) {
    auto* const row = new QHBoxLayout;
    auto* const combo = new QComboBox;
    combo->setToolTip(tooltip);
    row->addWidget(new QLabel(label));
    row->addWidget(combo, 1);
    column->addLayout(row);
    return combo;
}

void SelectItemWithValue(QComboBox* combo, QVariant const& value) {
    combo->setCurrentIndex(combo->findData(value));
}

}  // namespace

LayerCompositionControl::LayerCompositionControl(int key) : key(key), missingPictures(this) {
    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    layerCombo = AddComboRow(column, tr("Layer Index"), tr("Choose the layer"));
    layerCombo->addItem(tr("New Layer"), kNewLayer);
    // activated fires when the user picks an entry, not when code changes the box, so rebuilding
    // the list in CopyLayerDataToControl does not set off a layer change.
    connect(layerCombo, &QComboBox::activated, this,
            &LayerCompositionControl::LayerIndexSelectionChanged);

    visibleBox = new CheckboxControl(kVisibleKey, tr("Visible"), tr("Show or hide texture."));
    column->addWidget(visibleBox);
    connect(visibleBox, &ParameterControl::ValueChanged, this,
            &LayerCompositionControl::InternalControlChanged);
    connect(visibleBox, &CheckboxControl::AddUndoStep, this,
            &LayerCompositionControl::SendUndoStep);

    fileCombo = AddComboRow(column, tr("Frame"), tr("Choose an edge effect"));
    // Without a textures folder there is nothing to list (an empty path would
    // list the current folder).
    QString const folder = layers.GetBaseFolder();
    QStringList const pictures =
        folder.isEmpty() ? QStringList()
                         : QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                                   QStringLiteral("*.jpeg")},
                                                  QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The entry shows the name up to its first dot and keeps the full name as data: edge.01.png
    // appears as edge. The slot is connected after the loop, so the box's own choice of a first
    // entry is not taken for an edit.
    for (QString const& name : pictures)
        fileCombo->addItem(name.section(QLatin1Char('.'), 0, 0), name);
    connect(fileCombo, &QComboBox::currentIndexChanged, this,
            &LayerCompositionControl::FilenameSelectionChanged);

    blendCombo = AddComboRow(column, tr("Blend Mode"), tr("Choose a blend mode"));
    blendCombo->addItem(tr("Normal"), SingleLayer::kNormal);
    blendCombo->addItem(tr("Multiply"), SingleLayer::kMultiply);
    blendCombo->addItem(tr("Screen"), SingleLayer::kScreen);
    blendCombo->addItem(tr("Overlay"), SingleLayer::kOverlay);
    connect(blendCombo, &QComboBox::currentIndexChanged, this,
            &LayerCompositionControl::BlendModeSelectionChanged);

    resizeCombo =
        AddComboRow(column, tr("Resize Mode"), tr("Choose how the edge effect will be resized"));
    resizeCombo->addItem(tr("Unconstrained"), SingleLayer::kUnconstrained);
    resizeCombo->addItem(tr("No Rotate"), SingleLayer::kNoRotate);
    connect(resizeCombo, &QComboBox::currentIndexChanged, this,
            &LayerCompositionControl::ResizeModeSelectionChanged);

    opacitySlider = new IntSliderControl(kOpacityKey, tr("Opacity"),
                                         tr("Make the layer more or less transparent"), 0, 100);
    column->addWidget(opacitySlider);
    connect(opacitySlider, &ParameterControl::ValueChanged, this,
            &LayerCompositionControl::InternalControlChanged);
    connect(opacitySlider, &SliderControl::AddUndoStep, this,
            &LayerCompositionControl::SendUndoStep);

    // Until the first value arrives the rows show what the new layer below
    // holds, not the folder's first picture and an opacity of 0. No layer is
    // current yet, so the rows send nothing.
    fileCombo->setCurrentIndex(-1);
    opacitySlider->SetValueWithKey(kOpacityKey, 100);
    layers.AddNewLayer();
}

void LayerCompositionControl::SetMissingPictureReport(MissingPictureReport report) {
    missingPictures.SetReport(std::move(report));
}

// The list owns the layer. The slots ask for it anew each time, since a new value may replace what
// the pointer leads to.
SingleLayer* LayerCompositionControl::CurrentLayer() const {
    int const index = layers.GetCurrentIndex();
    return index < 0 ? nullptr : layers.GetLayer(index).get();
}

void LayerCompositionControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    layers.SetValueWithText(value.toString());
    CopyLayerDataToControl();
}

void LayerCompositionControl::CopyLayerDataToControl() {
    layerCombo->clear();
    // Layers are added first and in order, so that a row's position equals its layer index;
    // setCurrentIndex below relies on it.
    for (int i = 0; i < layers.Count(); ++i) layerCombo->addItem(tr("Layer %1").arg(i), i);
    if (layers.IsFull()) {
        // Shown where a new layer would be asked for, and cannot be chosen.
        layerCombo->addItem(tr("New Layer (%1 layers at most)").arg(MultipleLayers::kMaximumLayers),
                            kNewLayer);
        // A combo box uses a QStandardItemModel unless given another, so the cast holds and the
        // last entry can be greyed out.
        auto* const items = qobject_cast<QStandardItemModel*>(layerCombo->model());
        items->item(layerCombo->count() - 1)->setEnabled(false);
    } else {
        layerCombo->addItem(tr("New Layer"), kNewLayer);
    }
    SingleLayer const* const layer = CurrentLayer();
    if (!layer) return;
    layerCombo->setCurrentIndex(layers.GetCurrentIndex());

    // Copies of the settings: each row's echo below writes into the layer.
    int const opacity = int(std::floor(100.0 * layer->GetOpacity() + 0.5));
    bool const visible = layer->IsVisible();
    int const blend = layer->GetBlendMode();
    int const resize = layer->GetResizeMode();
    QString const file = layer->GetFilename();

    opacitySlider->SetValueWithKey(kOpacityKey, opacity);
    visibleBox->SetValueWithKey(kVisibleKey, visible);
    SelectItemWithValue(blendCombo, blend);
    SelectItemWithValue(resizeCombo, resize);
    // A picture that is not in the folder still gets an entry, so the layer's stored name can be
    // shown. The picture is selected last: its slot may switch the layer off, and filling the
    // Visible row after that would switch it on again.
    if (fileCombo->findData(file) < 0) fileCombo->addItem(file, file);
    SelectItemWithValue(fileCombo, file);
}

// An entry's data is the layer index, or -1 for a new layer: 2 makes layer 2 current, -1 adds one.
// If the list refuses another layer the rows stay as they are.
void LayerCompositionControl::LayerIndexSelectionChanged(int index) {
    int const value = layerCombo->itemData(index).toInt();
    if (value != kNewLayer)
        layers.SetCurrentIndex(value);
    else if (layers.AddNewLayer() < 0)
        return;
    CopyLayerDataToControl();
}

void LayerCompositionControl::BlendModeSelectionChanged(int index) {
    if (SingleLayer* const layer = CurrentLayer()) {
        layer->SetBlendMode(blendCombo->itemData(index).toInt());
        SendValueChangedSignal(true);
    }
}

void LayerCompositionControl::ResizeModeSelectionChanged(int index) {
    if (SingleLayer* const layer = CurrentLayer()) {
        layer->SetResizeMode(resizeCombo->itemData(index).toInt());
        SendValueChangedSignal(true);
    }
}

void LayerCompositionControl::InternalControlChanged(int k, QVariant value) {
    SingleLayer* const layer = CurrentLayer();
    if (!layer) return;
    // The slider's percent is stored as a fraction. CopyLayerDataToControl rounds on the way back
    // because the float for 29 is slightly under 0.29, and cutting it off would show 28.
    if (k == kVisibleKey)
        layer->SetVisible(value.toBool());
    else if (k == kOpacityKey)
        layer->SetOpacity(float(value.toInt()) * 0.01f);
    else
        return;
    SendValueChangedSignal(true);
}

void LayerCompositionControl::SendUndoStep() {
    emit AddUndoStep();
}

void LayerCompositionControl::FilenameSelectionChanged(int index) {
    QString const name = fileCombo->itemData(index).toString();
    SingleLayer* const layer = CurrentLayer();
    if (!layer) return;
    if (name.isEmpty()) {
        layer->SetVisible(false);
    } else if (LayerPictureFault const fault =
                   LayerPictureNameFaultOf(layers.GetBaseFolder(), name);
               fault != LayerPictureFault::kNone) {
        // The layer is set directly as well, because a box that is already off has no change to
        // echo.
        layer->SetVisible(false);
        visibleBox->SetValueWithKey(kVisibleKey, false);
        missingPictures.Later(name, fault);
    } else {
        // Its name leads to a file; a picture too large or damaged is found
        // off the window's thread, which opens no picture, and its layers
        // switched off then.
        CheckLayerPictureFully(this, layers.GetBaseFolder(), name,
                               [this, name](LayerPictureFault full) {
                                   if (full != LayerPictureFault::kNone)
                                       SwitchOffPicture(name, full);
                               });
    }
    // The name is stored whatever the check found, so the setting keeps the name of a picture that
    // is missing.
    layer->SetFilename(name);
    SendValueChangedSignal(true);
}

// The full check answers later, when another layer may be current or a new value loaded, so it
// goes by name rather than by layer. If no visible layer uses the picture any more, there is
// nothing to report or send.
void LayerCompositionControl::SwitchOffPicture(QString const& name, LayerPictureFault fault) {
    if (!layers.SwitchOff(name)) return;
    if (SingleLayer* const layer = CurrentLayer(); layer && layer->GetFilename() == name) {
        visibleBox->SetValueWithKey(kVisibleKey, false);
    }
    missingPictures.Later(name, fault);
    SendValueChangedSignal(true);
}

void LayerCompositionControl::SendValueChangedSignal(bool addUndoStep) {
    // The value goes out before the undo step, so that whoever records the step already has it.
    emit ValueChanged(key, layers.GetValueAsText());
    if (addUndoStep) emit AddUndoStep();
}
