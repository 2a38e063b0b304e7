/*
 * Triggers a message and a yes/no question through Prompts(), notes the box each one shows, and
 * checks its title, text format and text.
 */
#include <gtest/gtest.h>

#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "settings/SettingsPrompts.h"

// Setting and file names in the boxes are shown as written, never as markup.
TEST(SettingsPrompts, LiveBoxesAreTitledWithTheProductNameAndShowTheirTextAsWritten) {
    framework_test::TestProductIdentity identity;
    framework_test::ScopedProductIdentity scope(identity);
    // Null selects the prompts that show real boxes. Each box is noted through a request made
    // before the call that opens it.
    SetPrompts(nullptr);
    framework_test::ShownBox told;
    framework_test::NoteNextMessageBox(told);
    Prompts().Tell(nullptr, SettingsPrompts::Icon::kCritical, QStringLiteral("<b>Told</b>"));
    framework_test::ShownBox asked;
    framework_test::NoteNextMessageBox(asked);
    Prompts().AskYesNo(nullptr, QStringLiteral("<i>Asked</i>?"));
    for (framework_test::ShownBox const& shown : {told, asked}) {
        EXPECT_EQ(shown.title, identity.GetProductName()) << shown.text.toStdString();
        EXPECT_EQ(shown.format, Qt::PlainText) << shown.text.toStdString();
    }
    EXPECT_EQ(told.text, u"<b>Told</b>");
    EXPECT_EQ(asked.text, u"<i>Asked</i>?");
}
