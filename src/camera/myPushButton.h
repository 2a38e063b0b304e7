#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QToolButton>
#include <array>

// A tool button drawn entirely from pictures ":/buttons/<name>.png" and its
// "-hover", "-pressed" and, for a checkable button, "-active" and
// "-active-hover" variants. It sits at a position of the camera skin, scales
// with it, and flashes briefly two seconds after it is made, so the user sees
// which parts of the camera can be pressed.
class myPushButton : public QToolButton {
    Q_OBJECT

public:
    enum class Look { Normal, Hover, Pressed, Active, ActiveHover };

    myPushButton(QWidget* parent, QString const& name, QString const& tooltip, QPoint skinPosition,
                 bool checkable);

    // Scales the pictures and places the button: origin is the widget
    // position of the skin position, scale the skin's.
    void Reposition(QPoint origin, double scale);

    QPoint SkinPosition() const { return skinPosition; }
    // Added, scaled, to the mapped skin position, so that buttons sharing one
    // skin position keep their distances at every scale.
    QPoint Offset() const { return offset; }
    void SetOffset(QPoint value) { offset = value; }

    // Steps of the flash still to show.
    int FlashCount() const { return flashCount; }
    // The picture painting shows now.
    Look ShownLook() const;

public slots:
    void flash();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kLooks = 5;
    QImage const& Loaded(Look look) const { return loaded[static_cast<int>(look)]; }
    QImage const& Scaled(Look look) const { return scaled[static_cast<int>(look)]; }

    std::array<QImage, kLooks> loaded;
    std::array<QImage, kLooks> scaled;
    bool hovered = false;
    QPoint skinPosition;
    QPoint offset;
    int flashCount = 4;
};
