// Colour control: its menu, the host's colours and picker, the eyedropper
// and the colour history kept in the settings store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <deque>
#include <optional>

#include "ControlHarness.h"
#include "dialog/ColorControl.h"
#include "dialog/HostColors.h"
#include "dialog/ScreenPixelReader.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using namespace dialog_test;

// Exercises the colour control by triggering menu entries, clicking its swatch and sending mouse
// events to other widgets, then compares the reports, the shown colour and the history. The
// fixture installs a fake host and a fake screen through global setters, so colours and pixels are
// known in advance. All living controls share one static history, counted by RefCounter: the first
// control reads it from the settings and the last one to go writes it back. Tests that look at the
// stored history therefore end the control's scope first, while those that look at the shared one
// need a control alive.
constexpr int kColorKey = "CFtc"_key;
// The colour an empty or unreadable history entry falls back to. Colour texts are compared
// exactly, so the trailing space matters.
QString const kGrey = QStringLiteral("RGB: 192 192 192 ");

ZkColor Rgb(int r, int g, int b) {
    ZkColor c;
    c.SetRGB(r, g, b);
    return c;
}

// A host whose picker hands out the queued colours, or cancels when none is left.
class FakeHostColors : public IHostColors {
public:
    void GetForegroundColor(ColorSpace& space, short* c) override { Write(space, c, 11, 22, 33); }
    void GetBackgroundColor(ColorSpace& space, short* c) override { Write(space, c, 44, 55, 66); }
    int PickColor(ColorSpace& space, short* c) override {
        // Counted before the queue is looked at, so a cancelled pick counts as an opened picker
        // too.
        ++picks;
        // A nonzero result means cancelled, and the caller's space and components stay untouched.
        if (queued.empty()) return 1;
        ZkColor const next = queued.front();
        queued.pop_front();
        space = next.colorSpace;
        for (int i = 0; i < 3; ++i) c[i] = next.components[i];
        return 0;
    }

    std::deque<ZkColor> queued;
    int picks = 0;

private:
    static void Write(ColorSpace& space, short* c, short r, short g, short b) {
        space = kColorSpaceRGB;
        c[0] = r;
        c[1] = g;
        c[2] = b;
    }
};

// The live filter's host, answering colours of its own and picking one.
class ColourHost : public framework_test::TestHostAdapter {
public:
    ColourHost() : TestHostAdapter(PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1) {}

    void GetForegroundColor(ColorSpace& space, short* c) override { Write(space, c, 1, 2, 3); }
    void GetBackgroundColor(ColorSpace& space, short* c) override { Write(space, c, 4, 5, 6); }
    int PickColor(ColorSpace& space, short* c) override {
        Write(space, c, 7, 8, 9);
        return 0;
    }

private:
    static void Write(ColorSpace& space, short* c, short r, short g, short b) {
        space = kColorSpaceRGB;
        c[0] = r;
        c[1] = g;
        c[2] = b;
    }
};

// Stands in for the screen: it answers one settable pixel wherever it is asked, and an empty pixel
// plays a screen that cannot be read. The positions asked for are kept, in global coordinates, to
// check where the eyedropper looked.
class FakeScreen : public IScreenPixelReader {
public:
    std::optional<QRgb> PixelAt(QPoint const& at) override {
        asked.push_back(at);
        return pixel;
    }

    std::optional<QRgb> pixel = qRgb(200, 100, 50);
    QVector<QPoint> asked;
};

class ColorControlTest : public testing::Test {
protected:
    void SetUp() override {
        // A default QSettings finds its file by these two names, so they must be set before the
        // first one is made below.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("VelmoDialogTests"));
        // Isolated: the test home's configuration folder, never the user's.
        ASSERT_TRUE(
            QSettings().fileName().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
        QSettings().remove(QStringLiteral("ColorHistory"));
        // The counter is static and outlives a test. A control left over from an earlier one would
        // keep its history alive, and the cleared store would not be read again.
        ASSERT_EQ(ColorControl::RefCounter, 0);
        SetHostColors(&host);
        SetScreenPixelReader(&screen);
    }
    // The fakes are members of the fixture and die with it, so the global pointers to them must be
    // cleared first. Controls are locals of the test bodies and are gone by now.
    void TearDown() override {
        SetHostColors(nullptr);
        SetScreenPixelReader(nullptr);
    }

    // Reads the saved texts under keys "0" to "5", without touching the shared history. A key that
    // was never written gives an empty string, which is how a test sees that nothing has been
    // saved yet.
    static QStringList StoredHistory() {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ColorHistory"));
        QStringList texts;
        for (int i = 0; i < 6; ++i) texts << settings.value(QString::number(i)).toString();
        return texts;
    }
    // Reads the shared history in memory, newest first. It needs at least one living control, as
    // the pointer is null once the last is gone.
    static QStringList History() {
        QStringList texts;
        for (int i = 0; i < 6; ++i) {
            texts << ColorControl::history->GetRecentColor(i).GetComponentsAsText();
        }
        return texts;
    }
    // Finds the first entry with exactly this text and returns null when there is none. The menu
    // owns the action, so look it up again after the menu has been rebuilt.
    static QAction* Entry(ColorControl& control, QString const& text) {
        for (QAction* action : control.Menu()->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    static void ClickSwatch(ColorControl& control) {
        Press(control.Swatch(), {5, 5});
        Release(control.Swatch(), {5, 5});
    }

    FakeHostColors host;
    FakeScreen screen;
};

// Writes separators as "-", so a comparison covers the grouping as well as the order.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
    return texts;
}

TEST_F(ColorControlTest, TheMenuListsItsChoicesInOrder) {
    QStringList const rest = {
        "-",        "Foreground Color", "Background Color", "-",         "Black",     "White",
        "-",        "History 0",        "History 1",        "History 2", "History 3", "History 4",
        "History 5"};
    ColorControl with(kColorKey, "Tint", "tip", true);
    ColorControl without(kColorKey, "Tint", "tip", false);
    EXPECT_EQ(MenuTexts(with.Menu()), QStringList{"Eyedropper"} + rest);
    EXPECT_EQ(MenuTexts(without.Menu()), rest);
    for (QAction* action : with.Menu()->actions()) EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_EQ(Entry(with, "History 4")->data(), QVariant(4));
    EXPECT_EQ(with.MenuButton()->objectName(), QStringLiteral("colorControlButton"));
    EXPECT_EQ(with.MenuButton()->menu(), with.Menu());
    // The icon has a black outer edge, a white line inside it and the colour in the middle, hence
    // the samples at 0, 1 and 8. The middle is the fake host's foreground.
    QImage const icon = Entry(with, "Foreground Color")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(icon.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(11, 22, 33));
}

TEST_F(ColorControlTest, HostColoursAndThePickerComeFromTheLiveFiltersHost) {
    // Without an installed host, the control has to turn to the live filter's host, which answers
    // colours distinct from the fixture's.
    SetHostColors(nullptr);
    framework_test::LiveFilterScope live;
    ColourHost colourHost;
    IHostAdapter* const ownHost = live.live->host;
    live.live->host = &colourHost;
    {
        ColorControl control(kColorKey, "Tint", "tip", true);
        SignalLog log(&control);
        Entry(control, "Foreground Color")->trigger();
        Entry(control, "Background Color")->trigger();
        // Some other picker's dialog would wait for the user: close it.
        QTimer::singleShot(0, &control, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
        // ColourHost picks at once, so the timer finds no dialog to close and the third value is
        // its 7 8 9.
        ClickSwatch(control);
        QVector<Report> const values = log.Values();
        ASSERT_EQ(values.size(), 3);
        EXPECT_EQ(values[0].value, QVariant(QStringLiteral("RGB: 1 2 3 ")));
        EXPECT_EQ(values[1].value, QVariant(QStringLiteral("RGB: 4 5 6 ")));
        EXPECT_EQ(values[2].value, QVariant(QStringLiteral("RGB: 7 8 9 ")));
    }
    // colourHost is destroyed before live, as it was declared later, so the filter must have its
    // own host back before the test ends. The control that used colourHost is already gone.
    live.live->host = ownHost;
}

TEST_F(ColorControlTest, FixedChoicesSendTheirTextAndLeaveTheHistoryAlone) {
    struct Choice {
        char const* entry;
        char const* text;
    };
    ColorControl control(kColorKey, "Tint", "tip", true);
    for (Choice const& c :
         {Choice{"Foreground Color", "RGB: 11 22 33 "},
          Choice{"Background Color", "RGB: 44 55 66 "}, Choice{"Black", "RGB: 0 0 0 "},
          Choice{"White", "RGB: 255 255 255 "}, Choice{"History 2", "RGB: 192 192 192 "}}) {
        // A fresh log for each choice, so its value is always report 0 and its undo step report 1.
        SignalLog log(&control);
        Entry(control, c.entry)->trigger();
        ASSERT_EQ(log.reports.size(), 2) << c.entry;
        EXPECT_EQ(log.reports[0].key, kColorKey);
        EXPECT_EQ(log.reports[0].value, QVariant(QString(c.text))) << c.entry;
        EXPECT_TRUE(log.reports[1].undo);
        EXPECT_EQ(control.GetSelectedColor().GetComponentsAsText(), QString(c.text));
    }
    // Not even choosing "History 2" moves an entry; with an empty store it is grey like the
    // others.
    EXPECT_EQ(History(), QStringList(6, kGrey));
}

TEST_F(ColorControlTest, SwatchPicksGoFirstInTheHistoryWithoutLookingForRepeats) {
    {
        ColorControl control(kColorKey, "Tint", "tip", true);
        host.queued = {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(1, 2, 3)};
        SignalLog log(&control);
        for (int i = 0; i < 3; ++i) ClickSwatch(control);
        QStringList const a = {"RGB: 1 2 3 "}, b = {"RGB: 4 5 6 "};
        // Each pick goes in front: after 1 2 3, 4 5 6 and 1 2 3 again, the newest comes first and
        // the repeat keeps both its places, leaving three of the six greys.
        EXPECT_EQ(History(), a + b + a + QStringList(3, kGrey));
        ASSERT_EQ(log.reports.size(), 6);
        EXPECT_EQ(log.reports[2].value, QVariant(QStringLiteral("RGB: 4 5 6 ")));
        EXPECT_TRUE(log.reports[3].undo);
        QImage const icon = Entry(control, "History 1")->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(icon.pixelColor(8, 8), QColor(4, 5, 6)) << "history icons follow the picks";
        EXPECT_EQ(StoredHistory(), QStringList(6, QString())) << "written when released";
    }
    EXPECT_EQ(ColorControl::history, nullptr);
    QStringList const stored = StoredHistory();
    EXPECT_EQ(stored.mid(0, 3), (QStringList{"RGB: 1 2 3 ", "RGB: 4 5 6 ", "RGB: 1 2 3 "}));

    ColorControl later(kColorKey, "Tint", "tip", false);
    EXPECT_EQ(History(), stored) << "a later control reads what the first ones wrote";
}

// The history is saved on release even when no colour was picked, so a control that was only
// opened and closed fills the store.
TEST_F(ColorControlTest, AnEmptyStoreGivesSixGreysThatAreWrittenBack) {
    { ColorControl control(kColorKey, "Tint", "tip", true); }
    EXPECT_EQ(StoredHistory(), QStringList(6, kGrey));
}

// Entry 1 is text that is no colour, entry 2 is a number and entries 3 to 5 are missing; all five
// become grey while entry 0 is kept. The store must be filled before the control exists, because
// that is when the history is read.
TEST_F(ColorControlTest, BrokenStoredEntriesReadAsGrey) {
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ColorHistory"));
        settings.setValue("0", "RGB: 9 8 7 ");
        settings.setValue("1", "nonsense");
        settings.setValue("2", 17);
    }
    ColorControl control(kColorKey, "Tint", "tip", true);
    EXPECT_EQ(History(), QStringList{"RGB: 9 8 7 "} + QStringList(5, kGrey));
}

// Nothing is queued in the fake host, so the picker opens and reports a cancel; the colour set
// beforehand must survive it.
TEST_F(ColorControlTest, ACancelledPickerSendsNothing) {
    ColorControl control(kColorKey, "Tint", "tip", true);
    control.SetValueWithKey(kColorKey, QStringLiteral("RGB: 1 1 1 "));
    SignalLog log(&control);
    ClickSwatch(control);
    EXPECT_EQ(host.picks, 1);
    EXPECT_TRUE(log.reports.isEmpty());
    EXPECT_EQ(control.GetSelectedColor().GetComponentsAsText(), QStringLiteral("RGB: 1 1 1 "));
    Release(control.Swatch(), {5, 5});
    EXPECT_EQ(host.picks, 1) << "a release without a press opens nothing";
    Press(control.Swatch(), {5, 5}, Qt::RightButton);
    Release(control.Swatch(), {5, 5}, Qt::RightButton);
    EXPECT_EQ(host.picks, 1);
}

TEST_F(ColorControlTest, ADialogValueIsShownQuietlyAndUnreadableTextShowsGrey) {
    ColorControl control(kColorKey, "Tint", "tip", true);
    SignalLog log(&control);
    control.SetValueWithKey(kColorKey, QStringLiteral("RGB: 10 20 30 "));
    EXPECT_EQ(control.GetSelectedColor().GetComponentsAsText(), QStringLiteral("RGB: 10 20 30 "));
    // A null string stands for a parameter without text. Both replace the valid colour shown
    // before rather than leaving it in place.
    for (QString const& text : {QString(), QStringLiteral("bad")}) {
        control.SetValueWithKey(kColorKey, text);
        EXPECT_EQ(control.GetSelectedColor().GetComponentsAsText(), kGrey);
    }
    EXPECT_TRUE(log.reports.isEmpty());
    EXPECT_EQ(History(), QStringList(6, kGrey));
}

TEST_F(ColorControlTest, TheEyedropperShowsThePixelUnderThePointerAndTakesItOnRelease) {
    ColorControl control(kColorKey, "Tint", "tip", true);
    // A widget unrelated to the control: the eyedropper must catch mouse events meant for others.
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    SignalLog log(&control);
    Entry(control, "Eyedropper")->trigger();
    EXPECT_TRUE(control.EyedropperActive());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(0, 15));

    screen.pixel = qRgb(5, 6, 7);
    // Moved with no button held, so the preview follows the pointer before any press.
    Move(&elsewhere, {10, 10}, Qt::NoButton);
    EXPECT_EQ(control.GetSelectedColor().GetComponentsAsText(), QStringLiteral("RGB: 5 6 7 "));
    EXPECT_TRUE(log.reports.isEmpty()) << "moving only shows the pixel";
    Press(&elsewhere, {20, 20});
    EXPECT_TRUE(log.reports.isEmpty());

    // The pixel changes between press and release, so the sent colour shows that the screen is
    // read again on release and the previewed 5 6 7 is not reused.
    screen.pixel = qRgb(200, 100, 50);
    Release(&elsewhere, {20, 20});
    EXPECT_EQ(screen.asked.back(), elsewhere.mapToGlobal(QPoint(20, 20)));
    ASSERT_EQ(log.reports.size(), 2);
    EXPECT_EQ(log.reports[0].value, QVariant(QStringLiteral("RGB: 200 100 50 ")));
    EXPECT_TRUE(log.reports[1].undo);
    EXPECT_EQ(History()[0], QStringLiteral("RGB: 200 100 50 "));
    EXPECT_FALSE(control.EyedropperActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    log.Clear();
    // With the pick over, the control must no longer react to other widgets' events.
    Release(&elsewhere, {20, 20});
    EXPECT_TRUE(log.reports.isEmpty()) << "the pick ended with the first release";
}

// The move and the release both get no pixel. The release must still end the pick and restore the
// cursor, or the application would stay in eyedropper mode.
TEST_F(ColorControlTest, AnUnreadableScreenEndsThePickWithNothingChosen) {
    ColorControl control(kColorKey, "Tint", "tip", true);
    QWidget elsewhere;
    SignalLog log(&control);
    screen.pixel.reset();
    Entry(control, "Eyedropper")->trigger();
    Move(&elsewhere, {1, 1}, Qt::NoButton);
    Release(&elsewhere, {1, 1});
    EXPECT_TRUE(log.reports.isEmpty());
    EXPECT_FALSE(control.EyedropperActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(History(), QStringList(6, kGrey));
}

TEST_F(ColorControlTest, PressingTheMenuButtonBuildsAFreshMenu) {
    ColorControl control(kColorKey, "Tint", "tip", true);
    control.show();
    // A QPointer turns null when the menu is destroyed, which the last check relies on.
    QPointer<QMenu> const first = control.Menu();
    host.queued = {Rgb(9, 9, 9)};
    // Puts 9 9 9 first in the history, so the rebuilt menu's "History 0" icon has a known colour.
    ClickSwatch(control);
    // The menu opens on the press; close it once it is up.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    Press(control.MenuButton(), {4, 4});
    Release(control.MenuButton(), {4, 4});
    ASSERT_NE(control.Menu(), first.data());
    EXPECT_EQ(control.MenuButton()->menu(), control.Menu());
    QImage const icon = Entry(control, "History 0")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(9, 9, 9));
    // Deferred deletions otherwise wait for an event loop, which the test does not return to, so
    // they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the menu no longer used is released";
}

// The controls are made with new so the test decides when each one goes. The weak pointer watches
// the history without keeping it alive: it survives the first delete, with one control left, and
// ends with the second.
TEST_F(ColorControlTest, TheLastControlReleasesTheSharedHistory) {
    auto* first = new ColorControl(kColorKey, "A", "", true);
    auto* second = new ColorControl(kColorKey, "B", "", true);
    std::weak_ptr<ColorHistory> const shared = ColorControl::history;
    EXPECT_EQ(ColorControl::RefCounter, 2);
    delete first;
    EXPECT_FALSE(shared.expired());
    delete second;
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(ColorControl::RefCounter, 0);
}

}  // namespace
