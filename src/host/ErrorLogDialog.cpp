/*
 * Builds a small message dialog and, on request, runs it modally. Building is kept apart from
 * running, so the caller of MakeErrorLogDialog owns a dialog that is not yet shown.
 */
#include "host/ErrorLogDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "framework/ProductIdentity.h"

std::unique_ptr<QDialog> MakeErrorLogDialog(QWidget* parent, QString const& messages) {
    auto dialog = std::make_unique<QDialog>(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    IProductIdentity const* const identity = RegisteredProductIdentity();
    // With no product identity registered the title is empty.
    dialog->setWindowTitle(identity ? identity->GetProductName() : QString());
    auto* const layout = new QVBoxLayout(dialog.get());
    auto* const ok =
        new QPushButton(QCoreApplication::translate("StandaloneHostAdapter", "OK"), dialog.get());
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    auto* const text = new QTextEdit(dialog.get());
    text->setReadOnly(true);
    text->setPlainText(messages);
    text->setMinimumWidth(450);
    layout->addWidget(text);
    return dialog;
}

void ShowErrorLogDialog(QString const& messages) {
    // The temporary owner lives to the end of this statement, so the dialog is deleted once exec
    // returns.
    MakeErrorLogDialog(QApplication::activeWindow(), messages)->exec();
}
