#pragma once

#include <QLabel>

// A label that reports a left click, pressed and released on it, as clicked().
class AboutBoxLabel : public QLabel {
    Q_OBJECT

public:
    explicit AboutBoxLabel(QWidget* parent = nullptr);
    explicit AboutBoxLabel(QString const& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};
