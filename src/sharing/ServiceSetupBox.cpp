#include "sharing/ServiceSetupBox.h"

#include <QCoreApplication>

#include "framework/ProductIdentity.h"
#include "sharing/UploadPrompts.h"

bool ReportServiceSetup(QWidget* parent, QString const& setupText) {
    if (setupText.isEmpty()) return false;
    IProductIdentity const* const identity = RegisteredProductIdentity();
    CurrentUploadPrompts().Ask(
        parent, QMessageBox::Information,
        identity ? identity->GetProductName() : QCoreApplication::applicationName(), setupText,
        QMessageBox::Ok);
    return true;
}
