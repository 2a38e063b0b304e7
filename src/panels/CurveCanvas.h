#pragma once

#include <QPoint>
#include <QWidget>

#include "effects/ToneCurve.h"

// Shows one channel of a tone curve with a grid, the other changed channels,
// the adjusted curve and the control points, and adds, selects, drags and
// removes control points with the mouse. Also applies the editor's Input,
// Output and Delete edits to the selected point. 260 x 260 pixels: a
// 256-pixel curve area with a 2-pixel margin.
class CurveCanvas : public QWidget {
    Q_OBJECT

public:
    // The curve is not owned; grayMode draws the master channel alone.
    CurveCanvas(ToneCurve* toneCurve, bool grayMode, QWidget* parent = nullptr);

    void SetToneCurve(ToneCurve* curve) { toneCurve = curve; }
    void SetChannel(int index) { channel = index; }
    int Channel() const { return channel; }

    // Pixel of curve point (x, y) in the current orientation.
    QPoint ToWidgetSpace(float x, float y) const;
    // Input of the control point under p (already mirrored), or -1.
    float HitTest(QPoint p) const;

    static constexpr int kSide = 260;
    // A click on empty space adds no point to a channel that has this many.
    static constexpr int kMaxPoints = 25;

signals:
    void curveChanged();
    void mouseMoved(float x, float y, bool selected, bool readOnly);
    void AddUndoStep();
    void selectionChanged(bool selected);

public slots:
    // d in percent, from the editor's boxes.
    void changeInput(double d);
    void changeOutput(double d);
    void deleteSelectedPoint();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ToneCurve::enChannel Current() const { return static_cast<ToneCurve::enChannel>(channel); }
    float Selection() const { return toneCurve->GetSelection(Current()); }
    bool HasPointAt(float x) const;
    // Moves the selected point to input x, keeping its output, and selects it.
    void MoveSelectedTo(float x);
    QPoint Mirrored(QPoint p) const;
    void DrawChannel(class QPainter& painter, ToneCurve::enChannel drawn);

    float hitTolerance = 10.0f;
    ToneCurve* toneCurve;
    int channel = 0;
    int grabOffsetY = 0;
    int grabOffsetX = 0;
    bool dragging = false;
    QPoint lastCursorPos;
    int lastHorizontalStep = 0;
    bool grayMode;
    bool endPointGrabbed = false;
};
