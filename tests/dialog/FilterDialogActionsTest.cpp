// The actions and shortcuts, the help menu, the window title and saving.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "DialogTestKit.h"
#include "framework/support/ModalBoxes.h"
#include "settings/EditSettingsDlg.h"
#include "settings/ScriptedPrompts.h"

namespace dialog_test {
namespace {

// Builds a fresh dialog for each test, drives it through its menu entries, parameter changes and
// save slot, and reads the outcome from recorded prompts, a recording shell, the window title and
// the user's settings folder. SetUp asserts that the first selections have been made, because the
// titles and the modified mark are judged against the selected setting. When that assertion fails,
// the test framework skips the test body. The last test needs no dialog: it calls the live prompts
// directly and notes the message box they raise.
class Actions : public DialogTest {
protected:
    void SetUp() override {
        dialog = MakeDialog();
        ASSERT_TRUE(SelectionsMade(*dialog));
    }
    // Reads the menu afresh on each call. A missing button or a button without a menu gives an
    // empty list, so callers loop over nothing instead of reaching through a null pointer.
    QList<QAction*> HelpMenu() {
        auto* const button = dialog->findChild<QToolButton*>("toolbarHelpButton");
        return button && button->menu() ? button->menu()->actions() : QList<QAction*>();
    }
    // Matches the whole text, dots included. A fatal assertion needs a function returning void, so
    // a miss is recorded with ADD_FAILURE and null goes back to the caller.
    QAction* Entry(QString const& text) {
        for (QAction* a : HelpMenu()) {
            if (a->text() == text) return a;
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    std::unique_ptr<FilterDialog> dialog;
};

TEST_F(Actions, ShortcutsHaveTheirKeysAndReach) {
    struct Expected {
        QString keys;
        Qt::ShortcutContext context;
    };
    // A window shortcut fires while the window that holds it is active; the widget-with-children
    // kind needs the focus on its parent widget or on something inside it. Undo and redo are
    // expected to have that narrower reach.
    QList<Expected> const expected = {{"Ctrl+/", Qt::WindowShortcut},
                                      {"Ctrl+Z", Qt::WidgetWithChildrenShortcut},
                                      {"Ctrl+Y", Qt::WidgetWithChildrenShortcut},
                                      {"Ctrl+R", Qt::WindowShortcut},
                                      {"Ctrl+L", Qt::WindowShortcut},
                                      {"Ctrl+S", Qt::WindowShortcut}};
    QList<QShortcut*> const shortcuts = dialog->findChildren<QShortcut*>();
    for (Expected const& e : expected) {
        bool found = false;
        // The loop does not stop at the first match, so a second shortcut on the same keys with
        // another context fails too. The found flag catches keys that no shortcut has.
        for (QShortcut const* s : shortcuts) {
            if (s->key().toString() == e.keys) {
                found = true;
                EXPECT_EQ(s->context(), e.context) << e.keys.toStdString();
            }
        }
        EXPECT_TRUE(found) << e.keys.toStdString();
    }
    QList<QAction*> const actions = dialog->findChildren<QAction*>();
    auto action = [&](QString const& text) -> QAction* {
        for (QAction* a : actions) {
            if (a->text() == text) return a;
        }
        return nullptr;
    };
    ASSERT_NE(action("1:1"), nullptr);
    EXPECT_EQ(action("1:1")->shortcut(), QKeySequence("Ctrl+Alt+0"));
    EXPECT_EQ(action("Fit")->shortcut(), QKeySequence("Ctrl+0"));
    EXPECT_EQ(action("Preferences...")->shortcut(), QKeySequence("Ctrl+K"));
    // The help key differs between platforms, so the expected value is built from Qt's standard
    // key and not from a literal.
    EXPECT_EQ(action("Filter Help...")->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_FALSE(action("Zoom In")->icon().isNull());
    EXPECT_FALSE(action("Zoom Out")->icon().isNull());
}

TEST_F(Actions, HelpMenuHoldsItsEntriesInOrderAndOpensOnPress) {
    // Separators are written as a dash, so one list comparison checks the texts, their order and
    // the place of the separator.
    QStringList texts;
    for (QAction const* a : HelpMenu())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Filter Help...", "Video Tutorials...", "Tarnwick Home Page...",
                                  "Velmo Home Page...", "Tarnwick Forums...", "Support...",
                                  "Sundrel Messages...", "-", "Preferences...", "About Velmo..."}));
    auto* const button = dialog->findChild<QToolButton*>("toolbarHelpButton");
    // InstantPopup opens the menu on the press, without a delay or a second click. NoFocus leaves
    // the keyboard focus where it was.
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(Actions, WebEntriesOpenTheirAddressesAndWarnWhenNothingOpens) {
    struct Page {
        char const* entry;
        char const* address;
    };
    for (Page const& page : {Page{"Video Tutorials...", "https://www.tarnwick.test/videos"},
                             Page{"Tarnwick Home Page...", "https://www.tarnwick.test"},
                             Page{"Velmo Home Page...", "https://www.tarnwick.test/Velmo"},
                             Page{"Tarnwick Forums...", "https://www.tarnwick.test/forum"},
                             Page{"Support...", "https://www.tarnwick.test/support"}}) {
        // Emptied before each entry, so that equality with a one-element list proves that this
        // entry opened its own address once and nothing else.
        prompts.opened.clear();
        Entry(page.entry)->trigger();
        EXPECT_EQ(prompts.opened, QStringList{page.address}) << page.entry;
    }
    EXPECT_TRUE(prompts.warnings.isEmpty());
    prompts.openSucceeds = false;
    Entry("Support...")->trigger();
    EXPECT_EQ(prompts.warnings, QStringList{"Unable to open 'https://www.tarnwick.test/support'."});
}

TEST_F(Actions, ManualMessagesAboutAndPreferences) {
    // Failing from the start lets one trigger show both forms of the location: a file URL is
    // handed over for opening, while the warning names the plain path.
    prompts.openSucceeds = false;
    Entry("Filter Help...")->trigger();
    EXPECT_EQ(prompts.opened, QStringList{"file:///data/Tarnwick/Velmo/Product Manual.pdf"});
    EXPECT_EQ(prompts.warnings,
              QStringList{"Unable to open '/data/Tarnwick/Velmo/Product Manual.pdf'."});

    ASSERT_NE(shell.lastBar, nullptr);
    EXPECT_EQ(shell.lastBar->checks, 1) << "the bar checks once when the dialog is built";
    Entry("Sundrel Messages...")->trigger();
    EXPECT_EQ(shell.lastBar->openedPages, QStringList{"https://messages.test/show"});
    // The one warning is still the manual's. The messages page went through the bar, so it adds
    // none although openSucceeds is still false.
    EXPECT_EQ(prompts.warnings.size(), 1);

    Entry("About Velmo...")->trigger();
    EXPECT_EQ(shell.aboutShown, 1);
    Entry("Preferences...")->trigger();
    EXPECT_EQ(shell.preferencesShown, 1);
    EXPECT_FALSE(dialog->Timing().Step1Done()) << "the preview redraws with the new preferences";
}

TEST_F(Actions, TitleNamesTheSettingAndMarksChanges) {
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral");
    // A change made through the dialog refreshes the title by itself. The steps below write to the
    // live parameters directly and therefore have to call UpdateWindowTitle.
    dialog->OnUIParameterChanged(kDensity, 9);
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral (modified)");
    Live().SetParameter("SEca"_key, "Portraits");
    dialog->UpdateWindowTitle();
    EXPECT_EQ(dialog->windowTitle(),
              "Tarnwick Velmo | Color Film | Portraits | Neutral (modified)");
    // With both keys gone and the flag cleared, the title falls back to its first two parts and
    // leaves no stray separator or mark behind.
    Live().map.remove("SEca"_key);
    Live().map.remove("SEna"_key);
    Live().SetParameter("SEmo"_key, false);
    dialog->UpdateWindowTitle();
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film");
}

TEST_F(Actions, SaveThatIsCancelledKeepsTheSetModified) {
    settings_test::ScriptedPrompts settingsPrompts;
    dialog->OnUIParameterChanged(kDensity, 9);
    // The callback plays the user in the properties dialog; rejecting it must leave the name and
    // the modified mark as they were.
    settingsPrompts.fillProperties = [](EditSettingsDlg& d) { d.reject(); };
    dialog->onSaveCurrentSettings();
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral (modified)");

    // The same slot is used again after the cancelled attempt. Accepting gives the title the new
    // name, drops the mark and writes a file named after the typed text.
    settingsPrompts.fillProperties = [](EditSettingsDlg& d) {
        d.nameEdit->setText("Saved look");
        d.accept();
    };
    dialog->onSaveCurrentSettings();
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Saved look");
    EXPECT_TRUE(QFileInfo::exists(UserFolder() + "/Saved look.f1s"));
}

// A path or an address in a warning is shown as written, never as markup.
TEST(DialogPromptsTest, LiveWarningsShowTheirTextAsWritten) {
    // Left to guess the format, a message box would take tags like these for rich text. That is
    // why the test checks the format as well as the text.
    QString const outside = QStringLiteral("Unable to open '<b>a</b><img src=\"x.png\">'.");
    DialogPrompts live;
    for (bool const discard : {false, true}) {
        framework_test::ShownBox shown;
        // Arranged before the call that raises the box, since a modal box holds up its caller
        // until it closes. A new record in each round keeps the first box's text from passing for
        // the second's.
        framework_test::NoteNextMessageBox(shown);
        if (discard) {
            live.ConfirmDiscard(nullptr, outside);
        } else {
            live.Warn(nullptr, outside);
        }
        EXPECT_EQ(shown.text, outside) << discard;
        EXPECT_EQ(shown.format, Qt::PlainText) << discard;
    }
}

}  // namespace
}  // namespace dialog_test
