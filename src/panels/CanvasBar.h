#pragma once

#include <QWidget>

// A brightness ramp beside the curve canvas: the vertical bar shows the
// output range, the horizontal one the input range. A click flips the
// orientation of every bar and canvas.
class CanvasBar : public QWidget {
    Q_OBJECT

public:
    explicit CanvasBar(QWidget* parent = nullptr);

    // Orientation shared by every bar and canvas: false normal, true flipped.
    // Back to normal whenever a bar is built.
    static bool Pigment;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
