#pragma once

#include "dialog/DialogShell.h"

// The application's answers to the filter dialog: its names, web
// addresses and manual, the window flags of the dialogs, the preferences
// dialog, the about box and the message bar. Registered by the application object for its life.
class AppDialogShell : public DialogShell {
public:
    QString FullProductName() const override;
    QString CompanyUrl() const override;
    QString ProductUrl() const override;
    QString VideoTutorialUrl() const override;
    QString OnlineForumUrl() const override;
    QString FacebookUrl() const override;
    QString FlickrUrl() const override;
    QString TwitterUrl() const override;
    QString FactoryDefaultCategory() const override;
    QString ManualPath() const override;
    Qt::WindowFlags DialogFlags() const override;
    void ShowPreferences(QWidget* parent, std::function<void()> const& userSettingsAdded) override;
    void ImportUserSettings(std::function<void()> const& userSettingsAdded) override;
    void ShowAbout(QWidget* parent) override;
    IMessageBar* MakeMessageBar() override;
};
