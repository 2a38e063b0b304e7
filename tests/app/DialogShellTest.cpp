// What the application answers the filter dialog, which lies below it.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/BaseGraphicsApplication.h"
#include "app/SundrelWidget.h"
#include "dialog/DialogShell.h"

namespace {

using app_test::App;

// The expected values come from the application itself, so this checks that the shell passes them
// on, not what they say. Only the forum address and the manual's path are put together here, from
// a base and a fixed ending.
TEST(DialogShellTest, ApplicationAnswersWithItsNamesAddressesAndFlags) {
    DialogShell const& shell = Shell();
    EXPECT_EQ(shell.FullProductName(), App().GetFullProductName());
    EXPECT_EQ(shell.CompanyUrl(), App().GetCompanyUrl());
    EXPECT_EQ(shell.ProductUrl(), App().ProductUrl());
    EXPECT_EQ(shell.VideoTutorialUrl(), App().GetVideoTutorialLink());
    EXPECT_EQ(shell.OnlineForumUrl(), App().GetCompanyUrl() + "/forum");
    EXPECT_EQ(shell.DialogFlags(), App().GetDefaultDialogFlags());
    EXPECT_EQ(shell.ManualPath(), App().ProductSharedDataFolder() + "/Product Manual.pdf");
}

TEST(DialogShellTest, MessageBarIsTheMessageCheckWidget) {
    // The pointer owns the bar. The widget below is the same object seen through another type and
    // must not be deleted separately.
    std::unique_ptr<IMessageBar> const bar(Shell().MakeMessageBar());
    auto* const widget = dynamic_cast<SundrelWidget*>(bar.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(bar->Widget(), widget);
    EXPECT_EQ(bar->GetShowMessagesUrl(), widget->GetShowMessagesUrl());
}

}  // namespace
