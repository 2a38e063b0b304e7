#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "framework/support/LiveFilterKit.h"
#include "settings/SettingsPrompts.h"

namespace {

// Notes the title of the box the live prompts open next, and closes it.
void NoteTitleOfNextBox(QString& title) {
    QTimer::singleShot(0, [&title] {
        if (QWidget* const box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            box->close();
        }
    });
}

}  // namespace

TEST(SettingsPrompts, LiveBoxesAreTitledWithTheProductName) {
    framework_test::TestProductIdentity identity;
    framework_test::ScopedProductIdentity scope(identity);
    SetPrompts(nullptr);
    QString title;
    NoteTitleOfNextBox(title);
    Prompts().Tell(nullptr, SettingsPrompts::Icon::kCritical, QStringLiteral("Told"));
    EXPECT_EQ(title, identity.GetProductName());

    title.clear();
    NoteTitleOfNextBox(title);
    Prompts().AskYesNo(nullptr, QStringLiteral("Asked?"));
    EXPECT_EQ(title, identity.GetProductName());
}
