#include "framework/PlainMessageBox.h"

std::unique_ptr<QMessageBox> MakePlainMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                 QString const& title, QString const& text,
                                                 QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

QMessageBox::StandardButton AskPlain(QWidget* parent, QMessageBox::Icon icon, QString const& title,
                                     QString const& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) {
    std::unique_ptr<QMessageBox> const box =
        MakePlainMessageBox(parent, icon, title, text, buttons);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}
