#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRgb>
#include <QToolButton>
#include <QVector>
#include <memory>

#include "dialog/ColorControlSwatch.h"
#include "dialog/ColorHistory.h"
#include "dialog/ParameterControl.h"
#include "imaging/ZkColor.h"

// Edits a colour key, whose value is the colour's text form: a label, a
// swatch that opens the host's colour picker and a menu of the eyedropper,
// the host's foreground and background colours, black, white and the six
// most recently picked colours. Also used, with small keys of its own, as a
// plain colour chooser by the preferences dialog.
class ColorControl : public ParameterControl {
    Q_OBJECT

public:
    ColorControl(int key, QString const& label, QString const& tooltip, bool eyedropper);
    ~ColorControl() override;

    QVector<int> GetKeys() const override { return {key}; }
    // The colour the control shows.
    ZkColor GetSelectedColor() const;

    void InitColors();
    static QPixmap CreateMenuImage(QColor const& c);

    ColorControlSwatch* Swatch() const { return swatch; }
    QToolButton* MenuButton() const { return menuButton; }
    QMenu* Menu() const { return menu.get(); }
    bool EyedropperActive() const { return eyedropperActive; }

    // Shared by every living colour control; released, and so written to the
    // settings store, with the last of them.
    static std::shared_ptr<ColorHistory> history;
    static int RefCounter;

signals:
    void colorSelected(QRgb color);
    void AddUndoStep();

public slots:
    void SetValueWithKey(int k, QVariant value) override;
    void SwatchColorPicked(ZkColor const& c);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb rgb);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fresh menu, built from the colours as they are now, for the button.
    void InitMenu();
    void RefreshHistoryIcons();
    void Choose(ZkColor const& c);
    void EndEyedropper();

    int key;
    QLabel* label;
    ColorControlSwatch* swatch;
    QToolButton* menuButton;
    QVector<QAction*> historyActions;
    ZkColor foreground;
    ZkColor background;
    ZkColor white;
    ZkColor black;
    std::unique_ptr<QMenu> menu;
    bool eyedropperActive = false;
    bool eyedropperOffered;
};
