#pragma once

#include <QWidget>

#include "imaging/ZkColor.h"

// The colour square of a colour control; a left click opens the host's
// colour picker and reports the chosen colour.
class ColorControlSwatch : public QWidget {
    Q_OBJECT

public:
    explicit ColorControlSwatch(QWidget* parent = nullptr);

    void SetColor(ZkColor const& c);
    ZkColor const& Color() const { return colour; }

signals:
    void ColorPicked(ZkColor const& c);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed = false;
    ZkColor colour;
    // The picker is modal and runs its own event loop; a second release
    // arriving through it must not open another.
    bool pickerOpen = false;
};
