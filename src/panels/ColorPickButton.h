#pragma once

#include <QRgb>
#include <QToolButton>

// An eyedropper of the tone curve editor. A click starts picking: the
// preview shows the unprocessed photo, the cursor becomes the eyedropper,
// and the next mouse-button release anywhere ends the pick, taking the
// preview's pixel under the cursor when the release is over the preview.
class ColorPickButton : public QToolButton {
    Q_OBJECT

public:
    // level: -1 black point, 0 grey point, 1 white point.
    ColorPickButton(int level, QWidget* parent = nullptr);
    ~ColorPickButton() override;

    bool Picking() const { return picking; }
    static QString IconPath(int level);

signals:
    void colorSelected(int level, QRgb color);
    void ChangeShowOriginal(bool show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void GetColor();

private:
    void EndPick();

    bool picking = false;
    int level;
};
