#pragma once

#include <QSlider>
#include <QString>
#include <QStyle>

// A slider that paints its own label above the groove, jumps to the pointer
// on a press, snaps to 0 near the centre of a symmetric range, goes to 0 on a
// double-click and leaves the mouse wheel to its parents. A finished drag or
// click reports AddUndoStep().
class CustomSlider : public QSlider {
    Q_OBJECT

public:
    explicit CustomSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void SetLabel(QString const& text);
    QString Label() const { return label; }

    QSize sizeHint() const override;

    // Where the label is drawn: a band across the top, above the groove.
    QRect LabelRect() const;
    // The label as drawn: whole where it fits, else shortened with an ellipsis.
    QString ShownLabel() const;
    // For a shortened label, the whole label above the help of the control
    // that holds the slider; empty when the label shows whole.
    QString LabelToolTip() const;
    // Where the style puts the groove, below the label's band.
    QRect GrooveRect() const;

signals:
    void AddUndoStep();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Keeps the style's groove, handle and ticks out of the label's band, for
    // drawing and for mapping the pointer alike.
    void initStyleOption(QStyleOptionSlider* option) const override;

private:
    bool IsSymmetric() const { return minimum() + maximum() == 0; }
    int LabelBandHeight() const;
    QRect SubControlRect(QStyle::SubControl part) const;

    QString label;
};
