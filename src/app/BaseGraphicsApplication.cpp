/*
 * Sets up the running application and holds the product's names, folders and web addresses. The
 * constructor works in a fixed order: names and search paths first, then the style sheet and
 * translations that are read through them, and last the registration of this object as product
 * identity and of its dialog shell. The destructor withdraws both registrations and the
 * translators. Texts for display go through tr(), while folder, settings and file names are built
 * from untranslated constants, so they stay the same in every language.
 */
#include "app/BaseGraphicsApplication.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>

#include "app/AppDialogShell.h"
#include "app/BrowserLauncher.h"
#include "platform/DataFolders.h"

namespace {

// Folders, settings names, translation file names and web addresses are built from these. Changing
// one also changes where existing settings and data are looked for.
QString const kProductName = QStringLiteral("Velmo");
QString const kCompanyName = QStringLiteral("Tarnwick");
QString const kCompanyDomain = QStringLiteral("tarnwick.com");
// The company's web host is its domain behind this first label.
QString const kWebHostLabel = QStringLiteral("www.");

}  // namespace

// Keeps ASCII letters and digits and lowers their case: "Photo Lab 2!" becomes "photolab2".
// Accented letters are dropped, not replaced by their base letter. The expression is static, so it
// is compiled once.
QString StripNonAlpha(QString const& text) {
    static QRegularExpression const others(QStringLiteral("[^a-zA-Z\\d]"));
    QString stripped = text;
    stripped.remove(others);
    return stripped.toLower();
}

// argc is taken by reference because QApplication keeps that reference; it must stay valid as long
// as the application. Member calls in this constructor reach this class's versions, even where a
// derived class overrides them.
BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    // Settings and folders are named before the translator is installed and
    // with the folder form of the company name, so no translation moves them.
    setOrganizationName(GetCompanyFolderName());
    setOrganizationDomain(GetCompanyDomain());
    setApplicationName(GetApplicationNameForPreferences());
    setDesktopFileName(GetApplicationNameForPreferences());
    // Must precede the style sheet and LoadTranslation(), which both open files through this
    // prefix.
    QDir::addSearchPath(QStringLiteral("AppData"), ProductSharedDataFolder());
    // Without a user folder the prefix would name a folder at the root.
    if (QString const userFolder = ProductUserDataFolder(); !userFolder.isEmpty()) {
        QDir::addSearchPath(QStringLiteral("UserData"), userFolder);
    }

    QByteArray style;
    QFile styleFile(QStringLiteral("AppData:Styles.txt"));
    // A style file that does not open leaves the sheet empty; the start goes on without it.
    if (styleFile.open(QIODevice::ReadOnly | QIODevice::Text)) style = styleFile.readAll();
    setStyleSheet(QString::fromUtf8(style));

    // Qt's texts speak the program's language; installed first, so that the
    // program's own translation is asked first.
    LoadTranslation(translator, QLocale::system().name());
    // Has to follow LoadTranslation(), because it takes the language from the loaded program
    // translation and not from the system locale.
    LoadQtTranslation(qtTranslator, translator);
    installTranslator(&qtTranslator);
    installTranslator(&translator);

    // Extended, not replaced: Qt's own plug-in folders hold the image-format
    // and TLS plug-ins.
    addLibraryPath(applicationDirPath());
    spaceKeyDown = false;
    SetProductIdentity(this);
    browserLauncher = std::make_unique<BrowserLauncher>();
    dialogShell = std::make_unique<AppDialogShell>();
    // The registry gets a bare pointer; dialogShell keeps the ownership, so the destructor has to
    // withdraw it.
    SetDialogShell(dialogShell.get());
}

BaseGraphicsApplication::~BaseGraphicsApplication() {
    // Members are destroyed after this body, so the pointer is withdrawn while the shell still
    // exists. Both tests leave a registration alone that someone else has since replaced.
    if (&Shell() == dialogShell.get()) SetDialogShell(nullptr);
    if (RegisteredProductIdentity() == this) SetProductIdentity(nullptr);
    removeTranslator(&translator);
    removeTranslator(&qtTranslator);
}

BaseGraphicsApplication* BaseGraphicsApplication::Instance() {
    // Null when no application object exists or when it is of another class, so callers test the
    // answer or rely on this class running.
    return qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
}

bool BaseGraphicsApplication::LoadTranslation(QTranslator& into, QString const& localeName) const {
    QString const name = GetTranslationFileBaseName() + QLatin1Char('_') + localeName;
    // load() shortens the name step by step: for de_DE it tries the ending _de_DE, then _de. The
    // shared folder is searched through all these steps first, so a plain _de file there wins over
    // a _de_DE file beside the program.
    return into.load(QStringLiteral("AppData:") + name) ||
           into.load(name, QCoreApplication::applicationDirPath());
}

bool BaseGraphicsApplication::LoadQtTranslation(QTranslator& into, QTranslator const& program) {
    // Without a translation of its own the program speaks English, and so
    // does Qt, whatever Qt has for the locale.
    if (program.isEmpty()) return false;
    // A program translation marked de_DE asks for qtbase_de_DE and falls back to qtbase_de. On
    // failure the translator stays empty, and Qt's texts remain English.
    return into.load(QStringLiteral("qtbase_") + program.language(),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString BaseGraphicsApplication::GetProductName() const {
    return kProductName;
}
QString BaseGraphicsApplication::GetFullProductName() const {
    return kProductName;
}
QString BaseGraphicsApplication::GetProductFolderName() const {
    return kProductName;
}
// For display. Paths and settings use GetCompanyFolderName(), which no translation can change.
QString BaseGraphicsApplication::TranslatedCompanyName() {
    return tr("Tarnwick");
}
QString BaseGraphicsApplication::GetCompanyName() const {
    return TranslatedCompanyName();
}
QString BaseGraphicsApplication::GetFullCompanyName() const {
    return tr("Tarnwick");
}
QString BaseGraphicsApplication::GetCompanyFolderName() const {
    return kCompanyName;
}
QString BaseGraphicsApplication::GetCompanyDomain() const {
    return kCompanyDomain;
}

QString BaseGraphicsApplication::GetApplicationNameForPreferences() const {
    return StripNonAlpha(kProductName);
}

// LoadTranslation() adds an underscore and the locale to this stem, so the translation files must
// carry the stripped, lower-case product name.
QString BaseGraphicsApplication::GetTranslationFileBaseName() const {
    return StripNonAlpha(kProductName);
}

int BaseGraphicsApplication::GetSundrelMessageID() const {
    return 35;
}

// The names are translated, so they suit display but not a stored key; the number is the stable
// part. Any kind outside 0 to 2 gives "Unknown".
QString BaseGraphicsApplication::GetLocalizedFilterName(int kind) const {
    switch (kind) {
        case 0:
            return tr("Black and White Film");
        case 1:
            return tr("Color Film");
        case 2:
            return tr("Velmo");
        default:
            return tr("Unknown");
    }
}

QString BaseGraphicsApplication::GetFactoryDefaultSettingName() const {
    return QStringLiteral("Neutral");
}

QString BaseGraphicsApplication::GetFactoryDefaultCategory() const {
    return QString();
}

QString BaseGraphicsApplication::GetPDFManualFileName() const {
    return QStringLiteral("Product Manual.pdf");
}

QString BaseGraphicsApplication::PreviousProduct() const {
    return QString();
}

QString BaseGraphicsApplication::GetCopyrightText() const {
    // %1 stands three times and takes the company name each time, %2 the product name. Passing
    // both to one arg() call fills them in a single pass, so a percent sign within a name is not
    // taken for a marker.
    return tr("Copyright %1. All rights reserved. %2 and the %1 logo are trademarks of %1.")
        .arg(GetCompanyName(), GetProductName());
}

// Every address carries its scheme, so that it opens as a web page and not
// as a relative file name.
QString BaseGraphicsApplication::GetCompanyUrl() const {
    return QStringLiteral("https://") + kWebHostLabel + kCompanyDomain;
}

QString BaseGraphicsApplication::ProductUrl() const {
    return GetCompanyUrl() + QLatin1Char('/') + GetProductName();
}

QString BaseGraphicsApplication::PurchaseUrl() const {
    return GetCompanyUrl() + QStringLiteral("/store");
}

QString BaseGraphicsApplication::GetMessageFeedLink() const {
    // The company part is stripped and in lower case, while the product name keeps its capitals.
    return QStringLiteral("https://feeds.feedburner.com/") + StripNonAlpha(kCompanyName) +
           QLatin1Char('/') + GetProductName() + QStringLiteral("?format=xml");
}

QString BaseGraphicsApplication::GetVideoTutorialLink() const {
    QString const product = StripNonAlpha(kProductName);
    // The scheme and first host label are translatable here, so a translation can lead to another
    // host label; the domain and the path stay fixed.
    return tr("https://www.") + kCompanyDomain + QLatin1Char('/') + product + QLatin1Char('/') +
           product + QStringLiteral("-tutorials.aspx");
}

QString BaseGraphicsApplication::TwitterUrl() const {
    return QStringLiteral("https://twitter.com/VelmoPhoto");
}

QString BaseGraphicsApplication::FlickrUrl() const {
    return QStringLiteral("https://www.flickr.com/groups/velmo/");
}

QString BaseGraphicsApplication::FacebookUrl() const {
    return QStringLiteral("https://www.facebook.com/VelmoPhoto");
}

QIcon BaseGraphicsApplication::GetProductIcon() const {
    QIcon icon(QStringLiteral(":/icons/app_128.png"));
    // The smaller images are added beside the 128 pixel one, so Qt can pick a drawn image for
    // small sizes instead of shrinking the large one.
    for (int const size : {48, 24, 16})
        icon.addFile(QStringLiteral(":/icons/app_%1.png").arg(size));
    return icon;
}

Qt::WindowFlags BaseGraphicsApplication::GetDefaultDialogFlags() const {
    return Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
}

QString BaseGraphicsApplication::GetCommonApplicationDataPath() {
    return platform::SharedApplicationDataPath();
}

QString BaseGraphicsApplication::GetUserApplicationDataPath() {
    return platform::UserApplicationDataPath();
}

// Base, company and product folder joined by slashes. The constructor puts the AppData: prefix on
// this folder, so the style sheet, credits and translations are looked for here.
QString BaseGraphicsApplication::ProductSharedDataFolder() const {
    return GetCommonApplicationDataPath() + QLatin1Char('/') + GetCompanyFolderName() +
           QLatin1Char('/') + GetProductFolderName();
}

QString BaseGraphicsApplication::ProductUserDataFolder() const {
    QString const base = GetUserApplicationDataPath();
    // An empty answer means there is no user folder, and callers must test for it. Joining anyway
    // would give a path that starts at the file system's root.
    if (base.isEmpty()) return QString();
    return base + QLatin1Char('/') + GetCompanyFolderName() + QLatin1Char('/') +
           GetProductFolderName();
}

// The compiled-in set lives in a static library, so it is registered by
// name; outside any namespace, as Qt's macros require.
static void InitResourceSet() {
    Q_INIT_RESOURCE(resources);
}
static void CleanupResourceSet() {
    Q_CLEANUP_RESOURCE(resources);
}

// The constructor does not call this. Paths under ":/" that belong to this set resolve once it has
// run, so it must come before their first use.
void BaseGraphicsApplication::InitProductSpecificResources() {
    InitResourceSet();
}
// Afterwards the set's paths no longer resolve, so this belongs after their last use.
void BaseGraphicsApplication::CleanupProductSpecificResources() {
    CleanupResourceSet();
}
