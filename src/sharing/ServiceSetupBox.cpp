/*
 * Puts a non-empty setup text to the user through the current upload prompts and reports whether
 * it did.
 */
#include "sharing/ServiceSetupBox.h"

#include "framework/ProductIdentity.h"
#include "sharing/UploadPrompts.h"

bool ReportServiceSetup(QWidget* parent, QString const& setupText) {
    if (setupText.isEmpty()) return false;
    CurrentUploadPrompts().Ask(parent, QMessageBox::Information, RegisteredProductName(), setupText,
                               QMessageBox::Ok);
    return true;
}
