/*
 * Checks the names, addresses, folders, translations and settings file that the running
 * application object answers for. The tests reach that object through App(), and what they change
 * on it or in Qt's global state, such as search paths, installed translators and the space flag,
 * they put back before they end. The expected folders are built from VELMO_DATA_DIR, XDG_DATA_HOME
 * and XDG_CONFIG_HOME, so those variables have to be set before the application starts. The
 * translation tests load a built catalogue from a temporary folder, install it just long enough to
 * read a few texts, and compare these with fixed words.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

#include "AppFixture.h"
#include "app/BaseGraphicsApplication.h"
#include "app/MainWindow.h"
#include "platform/DataFolders.h"

namespace {

using app_test::App;

// Only ASCII letters and digits survive. An accented letter is dropped, not turned into its plain
// form: "Ünïcode Ö9" loses Ü, ï and Ö and becomes "ncode9". An empty text stays empty.
TEST(StripNonAlphaTest, KeepsLettersAndDigitsInLowerCase) {
    struct Case {
        char const* in;
        char const* out;
    };
    for (Case const c : {Case{"Velmo", "velmo"}, Case{"Black and White Film", "blackandwhitefilm"},
                         Case{"a-b_c 1.2", "abc12"}, Case{"", ""}, Case{"Ünïcode Ö9", "ncode9"}}) {
        // The input is added to the message because one loop runs all the cases, and the results
        // alone would not show which one failed.
        EXPECT_EQ(StripNonAlpha(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

// GetLocalizedFilterName is tried on both sides of its range: 0 to 2 have names, while 3 and -1
// both give "Unknown" instead of reading outside a list. No translator is installed here, so the
// names are the English ones.
TEST(IdentityTest, GettersGiveTheProductsNames) {
    BaseGraphicsApplication const& app = App();
    struct Case {
        QString value;
        char const* expected;
    };
    for (Case const& c : {
             Case{app.GetProductName(), "Velmo"},
             Case{app.GetFullProductName(), "Velmo"},
             Case{app.GetProductFolderName(), "Velmo"},
             Case{app.GetCompanyName(), "Tarnwick"},
             Case{app.GetCompanyFolderName(), "Tarnwick"},
             Case{app.GetApplicationNameForPreferences(), "velmo"},
             Case{app.GetTranslationFileBaseName(), "velmo"},
             Case{app.GetLocalizedFilterName(0), "Black and White Film"},
             Case{app.GetLocalizedFilterName(1), "Color Film"},
             Case{app.GetLocalizedFilterName(2), "Velmo"},
             Case{app.GetLocalizedFilterName(3), "Unknown"},
             Case{app.GetLocalizedFilterName(-1), "Unknown"},
             Case{app.GetFactoryDefaultSettingName(), "Neutral"},
             Case{app.GetFactoryDefaultCategory(), ""},
             Case{app.GetPDFManualFileName(), "Product Manual.pdf"},
             Case{app.PreviousProduct(), ""},
         }) {
        EXPECT_EQ(c.value, QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(app.GetSundrelMessageID(), 35);
    EXPECT_EQ(app.GetDefaultDialogFlags().toInt(), 0x2800);
    // A live filter that ended earlier in this process took the set away with it.
    App().InitProductSpecificResources();
    // The ":/" path lies in Qt's resource system, so the icon is found only while the program's
    // resource set is registered, which the call above sees to.
    EXPECT_TRUE(QFile::exists(":/icons/app_16.png"));
    EXPECT_EQ(app.GetProductIcon().availableSizes().size(), 4);
    // Compares addresses: the registered identity has to be the application object itself, not an
    // equal copy.
    EXPECT_EQ(RegisteredProductIdentity(), &app);
}

// Checks how the addresses are put together and not their full text. The product page has to start
// with the company address and a slash, so the two cannot drift apart, and the endings fix where
// the company and product names go, including their case.
TEST(IdentityTest, AddressesCarryTheirSchemeAndTheNamesInTheirPlaces) {
    BaseGraphicsApplication const& app = App();
    EXPECT_TRUE(app.GetMessageFeedLink().endsWith("/tarnwick/Velmo?format=xml"));
    EXPECT_TRUE(app.GetVideoTutorialLink().endsWith("/velmo/velmo-tutorials.aspx"));
    EXPECT_TRUE(app.ProductUrl().startsWith(app.GetCompanyUrl() + "/"));
    EXPECT_TRUE(app.ProductUrl().endsWith("/Velmo"));
    // The closing slash is part of what is expected: the Flickr address has one, the Twitter and
    // Facebook addresses have none.
    EXPECT_TRUE(app.FlickrUrl().endsWith("/"));
    EXPECT_FALSE(app.TwitterUrl().endsWith("/"));
    EXPECT_FALSE(app.FacebookUrl().endsWith("/"));
    for (QString const& address :
         {app.GetCompanyUrl(), app.ProductUrl(), app.PurchaseUrl(), app.GetMessageFeedLink(),
          app.GetVideoTutorialLink(), app.TwitterUrl(), app.FlickrUrl(), app.FacebookUrl()}) {
        QUrl const url(address);
        EXPECT_EQ(url.scheme(), "https") << address.toStdString();
        EXPECT_FALSE(url.host().isEmpty()) << address.toStdString();
    }
    QString const notice = app.GetCopyrightText();
    EXPECT_TRUE(notice.contains("Tarnwick") && notice.contains("Velmo"));
    // A percent sign left in the notice would be a place marker, such as %1, that no name was
    // filled into.
    EXPECT_FALSE(notice.contains('%'));
}

// Looks at what the application's start has already set up. The organization and application names
// matter beyond display, because a QSettings made without arguments picks its file by them.
TEST(ApplicationStartTest, NamesTheStoreAndTheFoldersAndReadsTheData) {
    BaseGraphicsApplication const& app = App();
    EXPECT_EQ(QCoreApplication::organizationName(), "Tarnwick");
    EXPECT_EQ(QCoreApplication::applicationName(), "velmo");
    QString const shared = qEnvironmentVariable("VELMO_DATA_DIR") + "/Tarnwick/Velmo";
    EXPECT_EQ(app.ProductSharedDataFolder(), shared);
    // The install step's layout names the same folders.
    EXPECT_EQ(platform::ProductDataSubfolder(),
              app.GetCompanyFolderName() + '/' + app.GetProductFolderName());
    // The list has to hold exactly this one folder. A second entry would let a file of the same
    // name elsewhere answer for an "AppData:" path.
    EXPECT_EQ(QDir::searchPaths("AppData"), QStringList{shared});
    EXPECT_EQ(QDir::searchPaths("UserData"),
              QStringList{qEnvironmentVariable("XDG_DATA_HOME") + "/Tarnwick/Velmo"});
    EXPECT_TRUE(app.styleSheet().contains("QProgressBar"));
    // Goes through the "AppData:" prefix, so it proves both that the search path works and that
    // the data folder is filled.
    EXPECT_TRUE(QFile::exists("AppData:AboutBox/Credits.txt"));
    // Qt's own plug-in folder stays searched beside the program's.
    QStringList const plugins = QCoreApplication::libraryPaths();
    EXPECT_TRUE(plugins.contains(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(plugins.contains(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
}

// The file is named for the language alone, velmo_de.qm, while the locale asked for is de_DE, so
// the load has to find the language's file for a locale with a country.
TEST(ApplicationStartTest, LoadsTheTranslationOfTheLocale) {
    BaseGraphicsApplication& app = App();
    // The built translation, installed in a shared data folder of the test's own.
    QTemporaryDir shared;
    ASSERT_TRUE(QFile::copy(VELMO_TRANSLATIONS_DIR "/velmo_de.qm", shared.filePath("velmo_de.qm")));
    QStringList const appData = QDir::searchPaths("AppData");
    QDir::setSearchPaths("AppData", {shared.path()});
    QTranslator german;
    bool const loaded = app.LoadTranslation(german, "de_DE");
    // Put back before the result is asserted. A failed ASSERT leaves the test at once, and the
    // search path would then go on naming a temporary folder that is deleted with the test.
    QDir::setSearchPaths("AppData", appData);
    ASSERT_TRUE(loaded);
    QCoreApplication::installTranslator(&german);
    QString const filmName = app.GetLocalizedFilterName(0);
    QString const product = app.GetProductName();
    // Both names are read while the translator is installed and compared only after it is removed,
    // so later tests see English texts again.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(filmName, QString::fromUtf8("Schwarzweißfilm"));
    // The product name is the same in German, unlike the film name.
    EXPECT_EQ(product, "Velmo");
    QTranslator none;
    EXPECT_FALSE(app.LoadTranslation(none, "xx_YY"));
}

// Qt's own texts speak the language of the program's translation, from Qt's
// translations folder, not from the program's folders (which hold only its
// own), so an installed program finds them. Where the program has no
// translation for the locale, Qt's texts stay English too, even where Qt has
// one (French).
TEST(ApplicationStartTest, LoadsQtsOwnTranslationOfTheProgramsLanguage) {
    // LoadQtTranslation is given the program's translator and no locale, so what was loaded into
    // that translator decides the language of Qt's texts. Each case loads the program's
    // translation first, then Qt's, and reads the result from real Qt widgets.
    BaseGraphicsApplication const& app = App();
    QTemporaryDir shared;
    ASSERT_TRUE(QFile::copy(VELMO_TRANSLATIONS_DIR "/velmo_de.qm", shared.filePath("velmo_de.qm")));
    struct Case {
        char const* locale;
        bool translated;
        char const* cancel;
        char const* discard;
        char const* lookIn;
        char const* fileName;
    } const cases[] = {
        {"de_DE", true, "Abbrechen", "Verwerfen", "Suchen in:", "Datei&name:"},
        {"fr_FR", false, "Cancel", "Discard", "Look in:", "File &name:"},
        {"xx_YY", false, "Cancel", "Discard", "Look in:", "File &name:"},
    };
    for (Case const& c : cases) {
        QStringList const appData = QDir::searchPaths("AppData");
        QDir::setSearchPaths("AppData", {shared.path()});
        QTranslator program;
        // The result is not checked here. For fr_FR and xx_YY the temporary folder holds no
        // matching file, so the translator stays empty, and that is the state the next step has to
        // answer with false.
        app.LoadTranslation(program, c.locale);
        QDir::setSearchPaths("AppData", appData);
        QTranslator qt;
        ASSERT_EQ(BaseGraphicsApplication::LoadQtTranslation(qt, program), c.translated)
            << c.locale
            << (c.translated ? ": Qt's translations (qt6-translations-l10n) are missing" : "");
        QCoreApplication::installTranslator(&qt);
        // Removes the translator at the end of each pass, also when an assertion leaves early. It
        // is declared after qt and so runs before qt is destroyed.
        auto const english = qScopeGuard([&qt] { QCoreApplication::removeTranslator(&qt); });
        // Built after the translator is installed, so that the buttons take their texts from it.
        QDialogButtonBox const buttons(QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), c.cancel) << c.locale;
        EXPECT_EQ(buttons.button(QDialogButtonBox::Discard)->text(), c.discard) << c.locale;
        QFileDialog files(nullptr, "Velmo", QDir::homePath());
        // Only Qt's own dialog has the child labels looked up below; a native one would not show
        // Qt's texts.
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto const label = [&files](char const* name) {
            QLabel const* const found = files.findChild<QLabel*>(name);
            // A label that is not found gives an empty text. No case expects one, so the
            // comparison fails instead of a null pointer being read.
            return found ? found->text() : QString();
        };
        EXPECT_EQ(label("lookInLabel"), c.lookIn) << c.locale;
        EXPECT_EQ(label("fileNameLabel"), c.fileName) << c.locale;
        if (c.translated) {
            files.show();
            QCoreApplication::processEvents();
            files.grab().save(velmo::test::OutputPath("file_dialog_german.png"));
        }
    }
}

// Two photos from different folders are added, and the folder of the first is the one remembered:
// BrowseDir becomes /photos/one, not /photos/two.
TEST(SettingsStoreTest, ChosenFolderLandsAtTheTopOfTheApplicationsIniFile) {
    QString const file = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tarnwick/velmo.conf";
    EXPECT_EQ(QSettings().fileName(), file);
    {
        MainWindow window(nullptr);
        window.AddChosenFiles({"/photos/one/a.jpg", "/photos/two/b.jpg"});
        EXPECT_EQ(window.GetFileNames(), QStringList({"/photos/one/a.jpg", "/photos/two/b.jpg"}));
    }
    // QSettings objects on the same file share their values within the process, so syncing this
    // new one writes out what the window stored. Without it the file might not hold the key yet.
    QSettings().sync();
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly | QIODevice::Text));
    QString const text = QString::fromUtf8(ini.readAll());
    // A key stored without a group is written under [General]. The text has to start with these
    // two lines, so a key written ahead of BrowseDir fails the test as well.
    EXPECT_TRUE(text.startsWith("[General]\nBrowseDir=/photos/one\n")) << text.toStdString();
}

// The member and the "spaceHeld" property are one value seen from two sides. Each is written once
// and read through the other, so code that knows only qApp agrees with code that has the
// application class.
TEST(IdentityTest, SpaceFlagIsThePropertyTheLayersBelowUse) {
    BaseGraphicsApplication& app = App();
    app.spaceKeyDown = true;
    EXPECT_TRUE(qApp->property("spaceHeld").toBool());
    // Also leaves the flag off for the tests that follow.
    qApp->setProperty("spaceHeld", false);
    EXPECT_FALSE(app.spaceKeyDown);
}

}  // namespace
