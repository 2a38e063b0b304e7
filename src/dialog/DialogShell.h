#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>
#include <functional>

class QWidget;

// The message-check bar of the maker's message service as the filter dialog
// uses it. The bar itself belongs to the application shell above this
// layer, which hands one out through DialogShell::MakeMessageBar().
class IMessageBar {
public:
    virtual ~IMessageBar() = default;
    // The bar as a widget; the dialog's layout becomes its owner.
    virtual QWidget* Widget() = 0;
    // Checks for messages when the check interval has passed; shows the
    // bar while unseen messages remain.
    virtual void CheckMessages() = 0;
    virtual QString GetShowMessagesUrl() const = 0;
    // Opens the message page in the browser and records the time of viewing.
    virtual void OpenSundrelWebPage(QString const& link) = 0;
};

// What the filter dialog needs of the application shell, which lies above it
// and registers its own answers at start-up: the names and addresses beyond
// the product identity, the shell's own dialogs and the message bar. Without
// a registered shell the answers below stand; they use the registered
// product identity. GUI thread only.
class DialogShell {
public:
    virtual ~DialogShell() = default;

    virtual QString FullProductName() const;
    virtual QString CompanyUrl() const { return QString(); }
    virtual QString ProductUrl() const { return QString(); }
    virtual QString VideoTutorialUrl() const { return QString(); }
    virtual QString OnlineForumUrl() const { return QString(); }
    // The product's pages on the social sites.
    virtual QString FacebookUrl() const { return QString(); }
    virtual QString FlickrUrl() const { return QString(); }
    virtual QString TwitterUrl() const { return QString(); }
    virtual QString FactoryDefaultCategory() const { return QString(); }
    // The manual's full path; empty when there is none.
    virtual QString ManualPath() const { return QString(); }
    virtual Qt::WindowFlags DialogFlags() const {
        return Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
    }

    // Runs the preferences dialog modally over the parent; the callback
    // follows every addition of user settings.
    virtual void ShowPreferences(QWidget* parent, std::function<void()> const& userSettingsAdded);
    // The import of an earlier product's user settings, without showing
    // anything.
    virtual void ImportUserSettings(std::function<void()> const& userSettingsAdded);
    // Runs the about box modally over the parent.
    virtual void ShowAbout(QWidget* parent);
    // A new message bar, not owned by anyone yet; null when the shell has none.
    virtual IMessageBar* MakeMessageBar() { return nullptr; }
};

// The registered shell, else the defaults above.
DialogShell& Shell();
// Not owned; null restores the defaults.
void SetDialogShell(DialogShell* shell);

// The modal boxes, the file choices, the opened addresses and the beep of
// the filter dialogs, reached through one object so that tests answer them.
// The live program uses Qt's boxes and file dialog and the desktop's browser.
class DialogPrompts {
public:
    virtual ~DialogPrompts() = default;

    // False when no program took the address.
    virtual bool OpenUrl(QUrl const& address);
    // A warning box with one OK button, titled with the product name.
    virtual void Warn(QWidget* parent, QString const& text);
    // A warning titled with the product name, with the buttons Cancel and
    // Discard, Cancel the default; true for Discard.
    virtual bool ConfirmDiscard(QWidget* parent, QString const& text);
    // Existing files the user chooses, starting in folder and offering the
    // name filter; empty when cancelled.
    virtual QStringList ChooseFiles(QWidget* parent, QString const& title, QString const& folder,
                                    QString const& filter);
    virtual void Beep();
};

DialogPrompts& FilterDialogPrompts();
// Installs prompts (not owned); null restores the live program's.
void SetFilterDialogPrompts(DialogPrompts* prompts);
