#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QTranslator>
#include <memory>

#include "framework/ProductIdentity.h"

class BrowserLauncher;
class DialogShell;

// Every character but A to Z, a to z and the digits removed, the rest in
// lower case: the form of a name used in file and settings names.
QString StripNonAlpha(QString const& text);

// The application object and the one source of the product's identity: its
// names, the folders it keeps data in, the web addresses the help menus open,
// the names of the filter kinds and the window flags of the filter dialogs.
// Other modules ask the running object (Instance()) or, below this layer, the
// registered IProductIdentity. Names the application for the settings store,
// registers the search prefixes "AppData" and "UserData", installs the style
// sheet, the translation and Qt's own translation of the same language.
class BaseGraphicsApplication : public QApplication, public IProductIdentity {
    Q_OBJECT
    // The space-bar flag as the layers below this one reach it (the dialog
    // sets it, the preview reads it), through qApp's "spaceHeld" property.
    Q_PROPERTY(bool spaceHeld MEMBER spaceKeyDown)

public:
    BaseGraphicsApplication(int& argc, char** argv);
    ~BaseGraphicsApplication() override;

    // The running application object, or null when there is none of this class.
    static BaseGraphicsApplication* Instance();
    // GetCompanyName(), also while no application object exists.
    static QString TranslatedCompanyName();

    QString GetProductName() const override;
    QString GetFullProductName() const;
    QString GetProductFolderName() const override;
    // Translated.
    QString GetCompanyName() const override;
    QString GetFullCompanyName() const;
    QString GetCompanyFolderName() const override;
    QString GetCompanyDomain() const;
    QString GetApplicationNameForPreferences() const;
    QString GetTranslationFileBaseName() const;
    int GetSundrelMessageID() const;
    // Kind 0 "Black and White Film", 1 "Color Film", 2 "Velmo", else "Unknown"; translated.
    QString GetLocalizedFilterName(int kind) const override;
    QString GetFactoryDefaultSettingName() const override;
    QString GetFactoryDefaultCategory() const;
    QString GetPDFManualFileName() const;
    QString PreviousProduct() const;
    QString GetCopyrightText() const;
    QString GetCompanyUrl() const;
    QString ProductUrl() const;
    QString PurchaseUrl() const;
    QString GetMessageFeedLink() const override;
    QString GetVideoTutorialLink() const;
    QString TwitterUrl() const;
    QString FlickrUrl() const;
    QString FacebookUrl() const;
    QIcon GetProductIcon() const;
    virtual Qt::WindowFlags GetDefaultDialogFlags() const;

    // The shared data folder (the installation's, or VELMO_DATA_DIR) and the
    // user's data folder (empty when there is none).
    static QString GetCommonApplicationDataPath();
    static QString GetUserApplicationDataPath();
    // Those folders followed by the company and product folders.
    QString ProductSharedDataFolder() const;
    // Empty when the user has no data folder.
    QString ProductUserDataFolder() const;

    void InitProductSpecificResources() override;
    void CleanupProductSpecificResources() override;

    // Loads "<base>_<locale>" from "AppData:", or failing that from the
    // program's own folder (where a build tree keeps its translations).
    bool LoadTranslation(QTranslator& into, QString const& localeName) const;
    // Loads Qt's own translation (its standard buttons, file dialogs and
    // message boxes) of the language the program's translation `program` was
    // loaded for, none when `program` is empty, so the program speaks one
    // language. From Qt's translations folder, where the program finds it
    // wherever it is installed.
    static bool LoadQtTranslation(QTranslator& into, QTranslator const& program);

    // True while the space bar is held in a filter dialog; the preview reads
    // it when a mouse button is released.
    bool spaceKeyDown = false;

private:
    QTranslator qtTranslator;
    QTranslator translator;
    // Opens web pages for the whole program and reports when it cannot.
    std::unique_ptr<BrowserLauncher> browserLauncher;
    // What the filter dialogs ask of the application; registered for its life.
    std::unique_ptr<DialogShell> dialogShell;
};
