#pragma once

#include <QImage>
#include <QWidget>

// A backdrop picture painted at the widget's top-left corner. Its owner loads
// the picture and hands it the scaled copy to paint whenever its own layout
// changes, so the backdrop and the widgets placed on it scale together.
class ScalingBackgroundWidget : public QWidget {
    Q_OBJECT

public:
    explicit ScalingBackgroundWidget(QWidget* parent);

    QImage const& Picture() const { return picture; }
    void SetPicture(QImage const& loaded) { picture = loaded; }
    QImage const& ScaledPicture() const { return scaledPicture; }
    void SetScaledPicture(QImage const& scaled) { scaledPicture = scaled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture;
    QImage scaledPicture;
};
