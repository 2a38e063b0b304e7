#include "app/AppDialogShell.h"

#include <QDir>
#include <QMessageBox>

#include "app/BaseGraphicsApplication.h"
#include "app/SundrelWidget.h"

namespace {

BaseGraphicsApplication const& App() {
    return *BaseGraphicsApplication::Instance();
}

}  // namespace

QString AppDialogShell::FullProductName() const {
    return App().GetFullProductName();
}

QString AppDialogShell::CompanyUrl() const {
    return App().GetCompanyUrl();
}

QString AppDialogShell::ProductUrl() const {
    return App().ProductUrl();
}

QString AppDialogShell::VideoTutorialUrl() const {
    return App().GetVideoTutorialLink();
}

QString AppDialogShell::OnlineForumUrl() const {
    return App().GetCompanyUrl() + QStringLiteral("/forum");
}

QString AppDialogShell::FactoryDefaultCategory() const {
    return App().GetFactoryDefaultCategory();
}

// The manual lies in the shared data folder with the rest of the product's data.
QString AppDialogShell::ManualPath() const {
    return QDir(App().ProductSharedDataFolder()).filePath(App().GetPDFManualFileName());
}

Qt::WindowFlags AppDialogShell::DialogFlags() const {
    return App().GetDefaultDialogFlags();
}

void AppDialogShell::ShowAbout(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("About %1").arg(App().GetProductName()),
                    App().GetFullProductName() + QStringLiteral("\n\n") + App().GetCopyrightText(),
                    QMessageBox::Ok, parent);
    box.setIconPixmap(App().GetProductIcon().pixmap(64, 64));
    box.exec();
}

IMessageBar* AppDialogShell::MakeMessageBar() {
    return new SundrelWidget();
}
