#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "camera/SkinLayout.h"

class myPushButton;

// Paints the camera picture at the widget's size and converts positions given
// in the picture's own pixels (skin coordinates) into widget coordinates. It
// keeps the three openings in which the window places its batch strip,
// preview and look strips, and moves the registered buttons on every resize.
// Mouse events pass through it to the window underneath.
class SingleImageFramer : public QWidget {
    Q_OBJECT

public:
    explicit SingleImageFramer(QWidget* parent);

    // The widget position of a point of the skin under the current layout.
    virtual QPoint fromOriginalToCurrent(QPoint const& skinPoint) const;

    // The openings in widget coordinates; null until the first resize.
    QRect CurrentBatchRect() const { return batch.current; }
    QRect CurrentPreviewRect() const { return preview.current; }
    QRect CurrentLookStripsRect() const { return lookStrips.current; }

    // The buttons that follow the skin, repositioned in this order; not owned.
    QList<myPushButton*>& Buttons() { return buttons; }

    SkinLayout const& Layout() const { return layout; }

    // Lays the skin out for the size, repositions the buttons and the
    // openings. A resize does this; a hidden framer, whose resize events wait
    // until it is shown, can be laid out at once.
    void LayOut(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Area {
        QRect skin;
        QRect current;
    };

    QImage skinPicture;
    QImage canvas;
    SkinLayout layout;
    Area batch;
    Area preview;
    Area lookStrips;
    QList<myPushButton*> buttons;
};
