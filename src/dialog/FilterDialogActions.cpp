// The zoom, help and preferences actions, the keyboard shortcuts, the help
// menu and the window title.
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"

namespace {

// Builds the dialog's commands, the help menu and the window title. CreateActions makes the shared
// QAction objects first, because CreateHelpToolButton and CreatePreviewWidget use them later.
// Company and product names come from the registered identity and are empty when there is none.
// The menu handlers run their body inside Guarded; those that open a web address from the shell go
// through OpenPage, which warns if it cannot be opened.
QIcon TwoModeIcon(QString const& normal, QString const& active) {
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

// Without a registered identity this is empty, so a menu text such as "%1 Home Page..." becomes "
// Home Page..." and the entry still works.
QString CompanyName() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetCompanyName() : QString();
}

QString ProductName() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetProductName() : QString();
}

}  // namespace

// The four zoom actions get no connection here, because previewView does not exist yet;
// CreatePreviewWidget connects them. Zoom In and Zoom Out also get their keys there, as separate
// shortcuts, so they are not added to the dialog below.
void FilterDialog::CreateActions() {
    oneToOneAction = new QAction(tr("1:1"), this);
    oneToOneAction->setShortcut(QKeySequence(tr("CTRL+ALT+0")));
    oneToOneAction->setToolTip(tr("Zoom to the actual pixels."));

    fitAction = new QAction(tr("Fit"), this);
    fitAction->setShortcut(QKeySequence(tr("CTRL+0")));
    fitAction->setToolTip(tr("Shrink the image to fit in the preview window."));

    zoomInAction =
        new QAction(TwoModeIcon(QStringLiteral(":/icons/magnifying_glass_zoom_in_24_normal.png"),
                                QStringLiteral(":/icons/magnifying_glass_zoom_in_24_active.png")),
                    tr("Zoom In"), this);
    zoomInAction->setToolTip(tr("Zoom into the image by one zoom step."));

    zoomOutAction =
        new QAction(TwoModeIcon(QStringLiteral(":/icons/magnifying_glass_zoom_out_24_normal.png"),
                                QStringLiteral(":/icons/magnifying_glass_zoom_out_24_active.png")),
                    tr("Zoom Out"), this);
    zoomOutAction->setToolTip(tr("Zoom out by one zoom step."));

    helpAction = new QAction(tr("Filter Help..."), this);
    // This is the platform's standard help key, F1 on Windows. The Ctrl+/ shortcut below is a
    // second way to the same slot.
    helpAction->setShortcut(QKeySequence::HelpContents);
    connect(helpAction, &QAction::triggered, this, &FilterDialog::Help);

    preferencesAction = new QAction(tr("Preferences..."), this);
    preferencesAction->setShortcut(QKeySequence(tr("Ctrl+K")));
    connect(preferencesAction, &QAction::triggered, this, &FilterDialog::ShowPreferences);
    // The actions live in a menu that is not open, and the zoom actions also on
    // a tool bar that a dialog may never show: the dialog carries their keys.
    addAction(helpAction);
    addAction(preferencesAction);
    addAction(oneToOneAction);
    addAction(fitAction);

    auto* const helpKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+/")), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, &FilterDialog::Help);

    // The dialog owns each shortcut. The slot parameter is generic so that member functions of
    // different signatures fit, and the context is passed in because undo and redo need a narrower
    // one than the rest.
    auto shortcut = [this](QString const& keys, Qt::ShortcutContext context, auto slot) {
        auto* const made = new QShortcut(QKeySequence(keys), this);
        made->setContext(context);
        connect(made, &QShortcut::activated, this, slot);
        return made;
    };
    // Undo and redo answer only while the focus is on the dialog or one of its child widgets; the
    // window context of the others needs just the active window. The second tr() argument only
    // tells translators which command the key belongs to.
    undoShortcut =
        shortcut(tr("Ctrl+Z", "Undo"), Qt::WidgetWithChildrenShortcut, &FilterDialog::Undo);
    redoShortcut =
        shortcut(tr("Ctrl+Y", "Redo"), Qt::WidgetWithChildrenShortcut, &FilterDialog::Redo);
    neutralShortcut = shortcut(tr("Ctrl+R", "Load Neutral Settings"), Qt::WindowShortcut,
                               &FilterDialog::LoadNeutralSettings);
    // The cast picks the form without arguments: the generic slot parameter could not deduce a
    // type from an overloaded name.
    lastSettingsShortcut =
        shortcut(tr("Ctrl+L", "Load Last Settings"), Qt::WindowShortcut,
                 static_cast<void (FilterDialog::*)()>(&FilterDialog::LoadLastSettings));
    saveShortcut =
        shortcut(tr("Ctrl+S", "Save Current Setting"), Qt::WindowShortcut, &FilterDialog::Save);
}

// The button is returned without a parent, so the caller must place it in a widget that takes it
// over. InstantPopup opens the menu on a press, which is why no click is connected, and NoFocus
// keeps the keyboard focus where the user left it.
QToolButton* FilterDialog::CreateHelpToolButton() {
    auto* const button = new QToolButton();
    button->setFocusPolicy(Qt::NoFocus);
    // The style sheet at the end selects the button by this name, so both must change together.
    button->setObjectName(QStringLiteral("toolbarHelpButton"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(TwoModeIcon(QStringLiteral(":/icons/help_24_normal.png"),
                                QStringLiteral(":/icons/help_24_active.png")));
    button->setToolTip(tr("Configuration and help options."));
    button->setIconSize(QSize(24, 24));

    // setMenu() does not take ownership; the button as parent is what deletes the menu.
    auto* const menu = new QMenu(tr("Help"), button);
    // This is the same action object that carries the help key, so the entry needs no connection
    // of its own.
    menu->addAction(helpAction);
    menu->addAction(tr("Video Tutorials..."), this, &FilterDialog::OnHelpMenuVideoTutorials);
    menu->addAction(tr("%1 Home Page...").arg(CompanyName()), this,
                    &FilterDialog::OnHelpMenuCorvaneHomePage);
    menu->addAction(tr("%1 Home Page...").arg(ProductName()), this,
                    &FilterDialog::OnHelpMenuProductHomePage);
    menu->addAction(tr("%1 Forums...").arg(CompanyName()), this,
                    &FilterDialog::OnHelpMenuOnlineForum);
    menu->addAction(tr("Support..."), this, &FilterDialog::OnHelpMenuSupportWebPage);
    menu->addAction(tr("Sundrel Messages..."), this, &FilterDialog::OnHelpMenuOpenSundrelMessages);
    menu->addSeparator();
    menu->addAction(preferencesAction);
    menu->addAction(tr("About %1...").arg(ProductName()), this, &FilterDialog::OnHelpMenuAbout);
    button->setMenu(menu);

    button->setStyleSheet(QStringLiteral(
        "QToolButton#toolbarHelpButton {padding-left:9px;padding-right:9px;padding-top:3px;"
        "padding-bottom:3px;}"));
    return button;
}

void FilterDialog::OpenPage(QString const& address) {
    QUrl const url(address);
    if (!FilterDialogPrompts().OpenUrl(url)) {
        FilterDialogPrompts().Warn(this, UnableToOpenText(url.toString()));
    }
}

// Shared by OpenPage and Help, so that web pages and the manual fail with the same wording.
QString FilterDialog::UnableToOpenText(QString const& what) const {
    return tr("Unable to open '%1'.").arg(what);
}

void FilterDialog::OnHelpMenuCorvaneHomePage() {
    Guarded([this] { OpenPage(Shell().CompanyUrl()); });
}

void FilterDialog::OnHelpMenuProductHomePage() {
    Guarded([this] { OpenPage(Shell().ProductUrl()); });
}

void FilterDialog::OnHelpMenuVideoTutorials() {
    Guarded([this] { OpenPage(Shell().VideoTutorialUrl()); });
}

void FilterDialog::OnHelpMenuOnlineForum() {
    Guarded([this] { OpenPage(Shell().OnlineForumUrl()); });
}

// The path is simply appended, so CompanyUrl() has to come without a trailing slash.
void FilterDialog::OnHelpMenuSupportWebPage() {
    Guarded([this] { OpenPage(Shell().CompanyUrl() + QStringLiteral("/support")); });
}

void FilterDialog::OnHelpMenuOpenSundrelMessages() {
    Guarded([this] {
        // The shell may supply no message bar; the menu entry then does nothing.
        if (messageWidget) messageWidget->OpenSundrelWebPage(messageWidget->GetShowMessagesUrl());
    });
}

void FilterDialog::OnHelpMenuAbout() {
    Guarded([this] { Shell().ShowAbout(this); });
}

// This does not use OpenPage because the manual is a local path: parsed as an address, the drive
// letter of a Windows path would be taken for a scheme. The warning shows the plain path, not the
// file URL.
void FilterDialog::Help() {
    Guarded([this] {
        QString const path = Shell().ManualPath();
        if (!FilterDialogPrompts().OpenUrl(QUrl::fromLocalFile(path))) {
            FilterDialogPrompts().Warn(this, UnableToOpenText(path));
        }
    });
}

// Callers set the "SEmo" flag before calling, since the title reads the live set at that moment.
// With company A, product B, filter Blur, category Mine, name Soft and the flag set, the title is
// "A B | Blur | Mine | Soft (modified)".
void FilterDialog::UpdateWindowTitle() {
    Guarded([this] {
        IProductIdentity const* const identity = RegisteredProductIdentity();
        // The three texts go in with one arg() call, so a percent sign followed by a digit inside
        // a name is not replaced in turn.
        QString title =
            tr("%1 %2 | %3")
                .arg(CompanyName(), Shell().FullProductName(),
                     identity && pGenFilter
                         ? identity->GetLocalizedFilterName(pGenFilter->filter->filterKind)
                         : QString());
        FilterParameters const& live = Live();
        QString const category = live.GetParameter<QString>("SEca"_key);
        // An empty category or name is left out together with its separator.
        if (!category.isEmpty()) title += QStringLiteral(" | ") + category;
        QString const name = live.GetParameter<QString>("SEna"_key);
        if (!name.isEmpty()) title += QStringLiteral(" | ") + name;
        if (live.GetParameter<bool>("SEmo"_key)) title += tr(" (modified)");
        setWindowTitle(title);
    });
}
