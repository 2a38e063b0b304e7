/*
 * Opens a message box through each of the two default prompt classes with a text full of markup,
 * and checks that the box holds the text unchanged and in plain format.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <functional>

#include "framework/support/ModalBoxes.h"
#include "sharing/OutputPrompts.h"
#include "sharing/UploadPrompts.h"

namespace velmo::test {
namespace {

// A service's message or a file name is shown as written, never as markup.
TEST(MessageBoxesTest, TheOutputAndUploadBoxesShowOutsideTextAsPlainText) {
    QString const outside = QStringLiteral("<b>Trip</b> <img src=\"x.png\"> <a href=\"y\">z</a>");
    struct Case {
        char const* name;
        std::function<void()> show;
    } const cases[] = {
        {"upload prompts",
         [&] {
             UploadPrompts().Ask(nullptr, QMessageBox::Information, QStringLiteral("Velmo"),
                                 outside, QMessageBox::Ok);
         }},
        {"output prompts",
         [&] { OutputPrompts().AskWarningYesNo(nullptr, QStringLiteral("Velmo"), outside); }},
    };
    for (Case const& c : cases) {
        framework_test::ShownBox shown;
        // The note is requested before the box opens, and its fields are read only after show()
        // has returned, when the box has come and gone.
        framework_test::NoteNextMessageBox(shown);
        c.show();
        EXPECT_EQ(shown.text, outside) << c.name;
        EXPECT_EQ(shown.format, Qt::PlainText) << c.name;
    }
}

}  // namespace
}  // namespace velmo::test
