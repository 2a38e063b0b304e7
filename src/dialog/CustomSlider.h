#pragma once

#include <QSlider>
#include <QString>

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

signals:
    void AddUndoStep();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsSymmetric() const { return minimum() + maximum() == 0; }

    QString label;
};
