// The installer's string tables in English and Japanese.
#include <gtest/gtest.h>

#include "installer/InstallerSettings.h"
#include "installer/StringTables.h"
#include "platform/DataFolders.h"

namespace installer {
namespace {

// Checks the installer's texts for each language that StringTables offers. Strings sit in two
// tables: the default one holds the window's texts, and the installer one holds the company and
// product names that also form the data folder path. A StringTables object picks its language from
// a list of preferences when it is built, and Text, TextOr and Format then look keys up in it. One
// test also compares the installer's default data root with the platform's shared folder, which
// means changing the process environment for a moment.
TEST(StringTables, BothLanguagesHoldEveryKeyTheWindowUses) {
    QStringList const used{"continue",
                           "quit",
                           "go_back",
                           "install_again",
                           "main_wnd_title_fmt",
                           "hide_window_menu_fmt",
                           "quit_menu_fmt",
                           "about_menu_fmt",
                           "license_blue_dot",
                           "license_instructions",
                           "agree_button",
                           "disagree_button",
                           "agree_message",
                           "agree_information",
                           "launch_now",
                           "thanks",
                           "thanks_blue_dot",
                           "thanks_title",
                           "install_failed",
                           "copy_files_blue_dot",
                           "copy_files_title",
                           "copy_files_text",
                           "auth_error",
                           "done",
                           "make_folder",
                           "installing_file",
                           "install_error_title",
                           "install_error_format_string",
                           "install_error_proceed",
                           "install_error_stop",
                           "custom_path",
                           "custom_install_button",
                           "host_selection",
                           "select_host",
                           "select_host_instructions",
                           "custom_install_browse_button",
                           "custom_install_label_path",
                           "custom_install_label_path64",
                           "custom_install_panels_checkbox",
                           "custom_install_host_label",
                           "browse_path_msg",
                           "browse_path_prompt",
                           "browse_path_title",
                           "target_refused",
                           "unsafe_folder",
                           "item_is_link",
                           "about_text"};
    // Keys() is compared as an ordered list, so the expected keys are sorted here; the list above
    // can then stay grouped by use.
    QStringList sorted = used;
    sorted.sort();
    for (QString const& language : StringTables::Languages()) {
        // This is equality, not a subset check: a key missing from one language fails, and so does
        // an extra one. Adding or removing a key means changing every language's table and the
        // list above together.
        EXPECT_EQ(StringTables::Keys(language, StringTables::kDefaultTable), sorted)
            << language.toStdString();
        EXPECT_EQ(StringTables::Keys(language, StringTables::kInstallerTable),
                  (QStringList{"company_name", "product_name"}));
    }
}

TEST(StringTables, TheNamesMatchTheProgramsDataFolders) {
    // The program reads <data root>/Tarnwick/Velmo, whatever the language.
    for (QString const& language : StringTables::Languages()) {
        // The names are expected to be the same in each language. A translated name would send the
        // installer to a different folder from the one the program reads.
        StringTables const strings({language});
        EXPECT_EQ(strings.Text("company_name", StringTables::kInstallerTable), "Tarnwick");
        EXPECT_EQ(strings.Text("product_name", StringTables::kInstallerTable), "Velmo");
    }
    // The data root is the folder the program takes when nothing overrides it.
    QByteArray const override = qgetenv(platform::kSharedDataFolderVariable);
    qunsetenv(platform::kSharedDataFolderVariable);
    EXPECT_EQ(InstallerSettings::Defaults().dataRoot, platform::SharedApplicationDataPath());
    // A null array means the variable was not set, so there is nothing to put back; an empty but
    // set value is not null. The check above is an EXPECT, which does not leave the test on
    // failure, so this line still runs.
    if (!override.isNull()) qputenv(platform::kSharedDataFolderVariable, override);
}

TEST(StringTables, TheFirstPreferredLanguageChoosesTheTables) {
    struct Case {
        QStringList preferred;
        char const* language;
        char const* continueText;
    };
    // The region is ignored after either a hyphen or an underscore, so ja-JP and ja_JP both give
    // Japanese. With en-GB before ja the first entry wins and gives English. An unknown language
    // such as fr, or an empty list, falls back to English.
    for (Case const& c : {Case{{"ja"}, "ja", "続ける"}, Case{{"ja-JP", "en"}, "ja", "続ける"},
                          Case{{"ja_JP"}, "ja", "続ける"}, Case{{"en-GB", "ja"}, "en", "Continue"},
                          Case{{"fr"}, "en", "Continue"}, Case{{}, "en", "Continue"}}) {
        StringTables const strings(c.preferred);
        EXPECT_EQ(strings.Language(), QString::fromLatin1(c.language));
        // The expected text is read as UTF-8 because the Japanese cases hold multi-byte
        // characters; Latin-1 is enough for the language codes above.
        EXPECT_EQ(strings.Text("continue"), QString::fromUtf8(c.continueText));
    }
}

TEST(StringTables, PlaceholdersAndMissingKeys) {
    StringTables const english({"en"});
    // Format looks up the key and puts its argument in the text's placeholder, wherever the
    // translation has it: at the start here, in the middle for the Japanese thanks below.
    EXPECT_EQ(english.Format("main_wnd_title_fmt", "Velmo"), "Velmo Installer");
    EXPECT_EQ(english.Format("copy_files_title", "Tarnwick"), "Installing the Tarnwick software");
    // This text has two placeholders, the reason and then the path. The two-argument arg() fills
    // both in one pass, so a percent sign and digit inside the reason would not be taken for the
    // second placeholder.
    EXPECT_EQ(english.Text("install_error_format_string").arg("Disk full", "/x"),
              "Disk full\n\nThe file /x could not be installed.");
    // A missing key comes back as its own name, so a gap shows up as readable text, not as a
    // blank. TextOr lets the caller choose the fallback instead.
    EXPECT_EQ(english.Text("no_such_key"), "no_such_key");
    EXPECT_EQ(english.TextOr("no_such_key", "can't find"), "can't find");
    StringTables const japanese({"ja"});
    EXPECT_EQ(japanese.Format("thanks", "Velmo"),
              QString::fromUtf8(
                  "ありがとうございました。Velmo のインストールが完了し、すぐに使えます。"));
    EXPECT_EQ(japanese.Format("main_wnd_title_fmt", "Velmo"),
              QString::fromUtf8("Velmo インストーラ"));
}

}  // namespace
}  // namespace installer
