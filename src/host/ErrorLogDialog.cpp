#include "host/ErrorLogDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "framework/ProductIdentity.h"

void ShowErrorLogDialog(QString const& messages) {
    QDialog dialog(QApplication::activeWindow(), Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    IProductIdentity const* const identity = RegisteredProductIdentity();
    dialog.setWindowTitle(identity ? identity->GetProductName() : QString());
    auto* const layout = new QVBoxLayout(&dialog);
    auto* const ok =
        new QPushButton(QCoreApplication::translate("StandaloneHostAdapter", "OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    auto* const text = new QTextEdit(&dialog);
    text->setReadOnly(true);
    text->setPlainText(messages);
    text->setMinimumWidth(450);
    layout->addWidget(text);
    dialog.exec();
}
