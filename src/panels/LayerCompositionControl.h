#pragma once

#include "dialog/ParameterControl.h"
#include "effects/layers/MultipleLayers.h"
#include "panels/MissingLayerPictures.h"

class CheckboxControl;
class IntSliderControl;
class QComboBox;

// Edits one layer-list key (double exposure, light leaks, textures and
// frames), one layer at a time: which layer, whether it shows, its picture
// from the textures folder, its blend and resize modes and its opacity.
// Every change it sends is followed at once by an undo step. A list that
// holds the most layers a list may hold offers no new layer, and says so.
//
// Its rows are not silenced while it shows a value: a row that changes what
// it shows reports that as a change, and the control sends its value back
// (the dialog's loading state keeps such echoes from counting as edits).
class LayerCompositionControl : public InPreviewParameterControl {
    Q_OBJECT

public:
    // Reports a picture that cannot be read.
    using MissingPictureReport = MissingLayerPictureReport::Report;

    explicit LayerCompositionControl(int key);

    QVector<int> GetKeys() const override { return {key}; }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}

    // Replaces the message box; null restores it.
    void SetMissingPictureReport(MissingPictureReport report);

    MultipleLayers const& Layers() const { return layers; }
    QComboBox* LayerCombo() const { return layerCombo; }
    QComboBox* FileCombo() const { return fileCombo; }
    QComboBox* BlendCombo() const { return blendCombo; }
    QComboBox* ResizeCombo() const { return resizeCombo; }
    CheckboxControl* VisibleBox() const { return visibleBox; }
    IntSliderControl* OpacitySlider() const { return opacitySlider; }

signals:
    void AddUndoStep();
    void ActionExecuted();

public slots:
    void SetVisible(bool visible) { QGraphicsItem::setVisible(visible); }
    void SetValueWithKey(int k, QVariant value) override;
    void FilenameSelectionChanged(int index);
    void BlendModeSelectionChanged(int index);
    void ResizeModeSelectionChanged(int index);
    void LayerIndexSelectionChanged(int index);
    void SendUndoStep();
    void InternalControlChanged(int k, QVariant value);

private:
    void SendValueChangedSignal(bool addUndoStep);
    // Switches off every visible layer naming the picture, found damaged.
    void SwitchOffPicture(QString const& name, LayerPictureFault fault);
    void CopyLayerDataToControl();
    SingleLayer* CurrentLayer() const;

    int key;
    MultipleLayers layers;
    QComboBox* fileCombo;
    QComboBox* blendCombo;
    QComboBox* resizeCombo;
    QComboBox* layerCombo;
    CheckboxControl* visibleBox;
    IntSliderControl* opacitySlider;
    MissingLayerPictureReport missingPictures;
};
