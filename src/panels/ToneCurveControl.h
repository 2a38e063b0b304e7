#pragma once

#include <QRgb>
#include <QVector>

#include "dialog/ParameterControl.h"
#include "effects/ToneCurve.h"

class CanvasBar;
class ColorPickButton;
class ComboNoWheel;
class CurveCanvas;
class DoubleSpinBox;
class IntSliderControl;
class QPushButton;
class ToneCurveFilePrompts;

// Edits the four tone-curve keys of a film look (CErg master, CEre red, CEgr
// green, CEbl blue) as one curve: a channel list, the curve canvas with its
// brightness bars, boxes for the selected point, eyedroppers for black, grey
// and white points, four adjustment sliders, and Load, Save and Reset.
// Each key's value is that channel's curve text. In the Black and White look
// it edits the master channel alone, named "Gray".
class ToneCurveControl : public ParameterControl {
    Q_OBJECT

public:
    // Built without a parent whatever is given: the panel's layout places it.
    explicit ToneCurveControl(QWidget* parent = nullptr);

    QVector<int> GetKeys() const override { return channelKeys; }

    // Save and Load ask through these; null restores the file dialogs. Not owned.
    void SetFilePrompts(ToneCurveFilePrompts* prompts);

    ToneCurve const& Curve() const { return toneCurve; }
    int CurrentChannel() const { return currentChannel; }
    bool GrayMode() const { return grayMode; }
    CurveCanvas* Canvas() const { return curveCanvas; }
    CanvasBar* OutputBar() const { return outputBar; }
    CanvasBar* InputBar() const { return inputBar; }
    ComboNoWheel* ChannelCombo() const { return channelCombo; }
    DoubleSpinBox* InputBox() const { return inputBox; }
    DoubleSpinBox* OutputBox() const { return outputBox; }
    QPushButton* DeleteButton() const { return deleteButton; }
    // Internal keys 0 Contrast, 1 Shadows, 2 Midtones, 3 Highlights.
    IntSliderControl* Slider(int key) const { return sliders[key]; }
    // -1 black, 0 grey, 1 white.
    ColorPickButton* Eyedropper(int level) const { return eyedroppers[level + 1]; }

signals:
    void AddUndoStep();
    void ChangeShowOriginal(bool show);

public slots:
    void currentChannelChanged(int index);
    void OnmouseMoved(float x, float y, bool selected, bool readonly);
    void SetValueWithKey(int in_key, QVariant val) override;
    void UpdateSlidersFromValues();
    void SendUndoStep();
    void setRGBChannel();
    void setRedChannel();
    void setGreenChannel();
    void setBlueChannel();
    void sendNewCurve();
    void sliderChanged(int key, QVariant val);
    void Save();
    void Load();
    void Reset();
    void setColor(int level, QRgb color);
    void onChangeShowOriginal(bool val);

private:
    void sendAllCurves();
    void SelectChannel(int index);
    ToneCurve::enChannel Current() const {
        return static_cast<ToneCurve::enChannel>(currentChannel);
    }
    void BuildChannelRow(class QVBoxLayout* box);
    void BuildCurveGrid(class QVBoxLayout* box);
    void BuildSliders(class QVBoxLayout* box);
    void BuildFileButtons(class QVBoxLayout* box);
    ToneCurveFilePrompts& Prompts();

    QVector<int> channelKeys;
    ToneCurve toneCurve;
    CurveCanvas* curveCanvas = nullptr;
    CanvasBar* outputBar = nullptr;
    CanvasBar* inputBar = nullptr;
    ComboNoWheel* channelCombo = nullptr;
    int currentChannel = 0;
    DoubleSpinBox* inputBox = nullptr;
    DoubleSpinBox* outputBox = nullptr;
    QPushButton* deleteButton = nullptr;
    IntSliderControl* sliders[4] = {};
    ColorPickButton* eyedroppers[3] = {};
    bool grayMode = false;
    ToneCurveFilePrompts* prompts = nullptr;
};
