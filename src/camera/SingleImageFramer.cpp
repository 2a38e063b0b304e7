/*
 * Composes the camera picture once per layout into a canvas of the widget's size, from which
 * paintEvent merely copies the exposed part. LayOut must store the new layout first, because the
 * openings and buttons are then placed through fromOriginalToCurrent, which reads it.
 */
#include "camera/SingleImageFramer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "camera/myPushButton.h"

SingleImageFramer::SingleImageFramer(QWidget* parent)
    : QWidget(parent),
      skinPicture(QStringLiteral(":/frames/ui_single_image.png")),
      batch{QRect(QPoint(225, 224), QPoint(782, 384)), QRect()},
      preview{QRect(QPoint(210, 500), QPoint(1275, 1343)), QRect()},
      lookStrips{QRect(QPoint(1505, 487), QPoint(1894, 1368)), QRect()} {
    // Presses on the painted camera reach the window, which moves when dragged.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPoint SingleImageFramer::fromOriginalToCurrent(QPoint const& skinPoint) const {
    return MapSkinPoint(layout, skinPoint);
}

void SingleImageFramer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut(event->size());
}

void SingleImageFramer::LayOut(QSize size) {
    layout = LayOutSkin(skinPicture.size(), size);
    canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Whatever the pieces leave uncovered stays see-through.
    canvas.fill(Qt::transparent);
    if (!layout.scaledSize.isEmpty()) {
        QImage const scaled =
            skinPicture.scaled(layout.scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        // Source mode replaces pixels, alpha included, instead of blending them with the canvas.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (SkinPiece const& piece : layout.pieces) {
            painter.drawImage(piece.target, scaled, piece.source);
        }
    }
    for (Area* area : {&batch, &preview, &lookStrips}) {
        // Both corners are inclusive. At scale 0.5 with nothing added, the batch opening's columns
        // 225 to 782 become 113 to 391, a width of 279.
        area->current = QRect(fromOriginalToCurrent(area->skin.topLeft()),
                              fromOriginalToCurrent(area->skin.bottomRight()));
    }
    for (myPushButton* button : buttons) {
        button->Reposition(fromOriginalToCurrent(button->SkinPosition()), layout.scale);
    }
}

void SingleImageFramer::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(event->rect(), canvas, event->rect());
}
