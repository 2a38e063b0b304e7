#pragma once

#include <QDialog>

class AboutBoxLabel;

// The window without title bar or buttons that shows the product logo and
// version, the toolkit version, the credits and the company logo with the
// ownership notice. A left click anywhere closes it.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent);

    // The program's version; empty when the host names no program.
    static QString GetVersion();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AboutBoxLabel* productLogo;
    AboutBoxLabel* companyLogo;
    bool pressed = false;
};
