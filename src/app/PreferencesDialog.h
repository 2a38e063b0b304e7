#pragma once

#include <QDialog>
#include <QVariant>

class ColorControl;
class IntSpinBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;

// The options several modules share: the memory/speed trade-off of renders,
// the progressive preview, how transparent areas of the preview are backed,
// the message check's frequency and question, output on a new layer, and the
// hook that imports an earlier product's user settings. Reads its controls
// from the settings store when built and writes them back only on OK.
class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // The colour controls' own keys, which are not parameter keys.
    enum ColorKey { kCheckerboardColor1 = 1, kCheckerboardColor2 = 2, kMatteColor = 3 };
    // The matte style list's items, in order; the index is what is stored.
    enum MatteStyle { kCheckerboard, kBlackMatte, kGrayMatte, kWhiteMatte, kCustomMatte };

    explicit PreferencesDialog(QWidget* parent = nullptr);

    void ReadSettings();
    void WriteSettings();

signals:
    // Settings added by an import; nothing in this product imports any.
    void newUserSettingsAdded();
    // Shows a colour text in the colour control of that key.
    void setBackgroundColor(int key, QVariant colourText);

public slots:
    // The import hook of the earlier product's user settings: this product
    // has nothing to import.
    void doUpdate();
    void OnOk();
    void FillBackgroundStyleImages();
    void UpdateUI();
    void ResetCheckerboardToDefaults();

private:
    QGroupBox* MakePerformanceGroup();
    QGroupBox* MakeTransparencyGroup();
    QGroupBox* MakeMessageCheckGroup();
    QGroupBox* MakeMiscellaneousGroup();

    QCheckBox* progressivePreview;
    QCheckBox* newLayer;
    QCheckBox* askBeforeConnecting;
    QSlider* speedSlider;
    IntSpinBox* gridSize;
    ColorControl* color1;
    ColorControl* color2;
    ColorControl* matteColor;
    QComboBox* frequencyList;
    QComboBox* matteStyleList;
    QLabel* importStatus;
    QGroupBox* checkerboardGroup = nullptr;
    QGroupBox* matteColorGroup = nullptr;
};
