// The tool bar's small widgets: the zoom entry and its chooser, the split-mode
// chooser and the narrowing style.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDoubleValidator>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "ControlHarness.h"
#include "dialog/ComboNoWheel.h"
#include "dialog/ToolBarParts.h"
#include "dialog/ToolBarStyle.h"
#include "dialog/ZoomLineEdit.h"

namespace {

// The zoom chooser on a tool bar in a window, as the dialog places it.
struct ZoomBar {
    QWidget window;
    QToolBar* bar = new QToolBar();
    ZoomLineEdit* entry = new ZoomLineEdit();
    ComboNoWheel* combo = ToolBarParts::CreateZoomCombo(entry);
    QSignalSpy zooms{entry, &ZoomLineEdit::NewZoomLevel};

    ZoomBar() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        bar->addWidget(combo);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Types the text into an emptied entry and leaves it.
    void Type(QString const& text) {
        entry->setFocus();
        entry->clear();
        QTest::keyClicks(entry, text);
        dialog_test::FocusOut(entry);
    }

    double LastZoom() const { return zooms.isEmpty() ? -1 : zooms.last().at(0).toDouble(); }
};

TEST(ZoomEntry, TypedPercentagesBecomeClampedZooms) {
    ZoomBar bar;
    struct Case {
        char const* typed;
        double zoom;
    };
    for (Case const c : std::vector<Case>{
             {"150", 1.5}, {"5", 0.05}, {"12.5", 0.125}, {"4000", 32.0}, {"0.5", 0.01}}) {
        bar.Type(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(bar.LastZoom(), c.zoom) << c.typed;
    }
    // Leaving the entry again without an edit reports nothing.
    int const reported = bar.zooms.count();
    bar.entry->setFocus();
    dialog_test::FocusOut(bar.entry);
    EXPECT_EQ(bar.zooms.count(), reported);
}

TEST(ZoomEntry, OnlyDigitsAndEditingKeysReachTheText) {
    // The entry alone: in the chooser the list would complete what is typed.
    ZoomLineEdit entry;
    QSignalSpy zooms(&entry, &ZoomLineEdit::NewZoomLevel);
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
    QTest::keyClicks(&entry, QStringLiteral("1a%-2.5x"));
    EXPECT_EQ(entry.text(), QStringLiteral("12.5"));
    QTest::keyClick(&entry, Qt::Key_Backspace);
    QTest::keyClick(&entry, Qt::Key_Left);
    QTest::keyClick(&entry, Qt::Key_Delete);
    EXPECT_EQ(entry.text(), QStringLiteral("12"));
    QTest::keyClick(&entry, Qt::Key_Right);
    // Return sets the zoom typed.
    QTest::keyClick(&entry, Qt::Key_Return);
    ASSERT_EQ(zooms.count(), 1);
    EXPECT_DOUBLE_EQ(zooms.last().at(0).toDouble(), 0.12);
    QTest::keyClick(&entry, Qt::Key_Escape);
    QTest::keyClick(&entry, Qt::Key_Up);
    QTest::keyClick(&entry, Qt::Key_Down);
    EXPECT_EQ(entry.text(), QStringLiteral("12"));
    // A text that is no number re-reports the zoom last shown.
    entry.newZoomValue(0.75);
    entry.setText(QStringLiteral("."));
    entry.textModified();
    ASSERT_EQ(zooms.count(), 2);
    EXPECT_DOUBLE_EQ(zooms.last().at(0).toDouble(), 0.75);
}

TEST(ZoomEntry, ShowsTheReportedZoom) {
    ZoomBar bar;
    struct Case {
        double zoom;
        char const* text;
    };
    for (Case const c : std::vector<Case>{{1.0, "100 %"},
                                          {32.0, "3200 %"},
                                          {1.999, "199 %"},
                                          {0.5, "50.00 %"},
                                          {0.125, "12.50 %"}}) {
        bar.entry->newZoomValue(c.zoom);
        EXPECT_EQ(bar.entry->text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(bar.entry->ZoomFactor(), c.zoom);
    }
    // Shown, not typed: reading it again reports nothing.
    bar.entry->textModified();
    EXPECT_TRUE(bar.zooms.isEmpty());
}

TEST(ZoomEntry, ChoosingAListEntryReportsItsZoom) {
    ZoomBar bar;
    QStringList items;
    for (int k = 0; k < bar.combo->count(); ++k) items << bar.combo->itemText(k);
    EXPECT_EQ(items, (QStringList{"12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%",
                                  "1600%", "3200%"}));
    EXPECT_TRUE(bar.combo->isEditable());
    EXPECT_EQ(bar.combo->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(bar.entry->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    auto const* validator = qobject_cast<QDoubleValidator const*>(bar.combo->validator());
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->bottom(), 12.5);
    EXPECT_EQ(validator->top(), 3200);
    EXPECT_EQ(validator->decimals(), 2);
    EXPECT_EQ(validator->notation(), QDoubleValidator::StandardNotation);

    bar.combo->setCurrentIndex(0);
    emit bar.combo->activated(0);
    EXPECT_DOUBLE_EQ(bar.LastZoom(), 0.125);
    EXPECT_FALSE(dialog_test::Wheel(bar.combo));
}

// Return and Enter typed in the zoom entry set the zoom and go no further:
// the dialog's default button stays unpressed.
TEST(ZoomEntry, ReturnSetsTheZoomAndPressesNoDefaultButton) {
    QDialog dialog;
    auto* const layout = new QVBoxLayout(&dialog);
    auto* const bar = new QToolBar();
    auto* const entry = new ZoomLineEdit();
    ComboNoWheel* const combo = ToolBarParts::CreateZoomCombo(entry);
    bar->addWidget(combo);
    layout->addWidget(bar);
    auto* const ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    QSignalSpy zooms(entry, &ZoomLineEdit::NewZoomLevel);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Case {
        char const* typed;
        Qt::Key key;
        double zoom;
    };
    for (Case const c : {Case{"200", Qt::Key_Return, 2.0}, Case{"50", Qt::Key_Enter, 0.5}}) {
        combo->setFocus();
        entry->clear();
        // The chooser has the focus and hands the keys to its entry.
        QTest::keyClicks(combo, QString::fromLatin1(c.typed));
        QTest::keyClick(combo, c.key);
        ASSERT_FALSE(zooms.isEmpty()) << c.typed;
        EXPECT_DOUBLE_EQ(zooms.last().at(0).toDouble(), c.zoom);
        EXPECT_TRUE(dialog.isVisible()) << c.typed;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.typed;
    }
}

TEST(ZoomEntry, UndoKeysGoToTheDialogNotTheEntry) {
    ZoomBar bar;
    int undos = 0;
    int redos = 0;
    auto* undo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), &bar.window);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(undo, &QShortcut::activated, [&] { ++undos; });
    auto* redo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Y")), &bar.window);
    redo->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(redo, &QShortcut::activated, [&] { ++redos; });

    bar.entry->setFocus();
    bar.entry->clear();
    QTest::keyClicks(bar.entry, QStringLiteral("25"));
    QString const typed = bar.entry->text();
    QTest::keyClick(bar.entry, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(bar.entry, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(bar.entry->text(), typed);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(redos, 1);

    // A key press that gets past the shortcuts is handed to the tool bar.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    QApplication::sendEvent(bar.entry, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(bar.entry->text(), typed);
}

TEST(SplitModeChooser, FiveIconOnlyItems) {
    std::unique_ptr<ComboNoWheel> combo(ToolBarParts::CreateSplitModeCombo());
    ASSERT_EQ(combo->count(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(combo->itemText(k).isEmpty());
        EXPECT_FALSE(combo->itemIcon(k).isNull()) << k;
        EXPECT_FALSE(combo->itemData(k).isValid());
    }
    EXPECT_EQ(combo->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(combo->toolTip(), QStringLiteral("Selects split mode for the preview"));
    EXPECT_FALSE(dialog_test::Wheel(combo.get()));
}

// A style with wide room around a combo box's contents, as a native style
// may have.
class RoomyStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                           QWidget const* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_ComboBox) result.rwidth() += 40;
        return result;
    }
};

// The width of the field beside the arrow at the combo's wanted size.
int FieldWidth(QComboBox const& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.rect = QRect(QPoint(0, 0), combo.sizeHint());
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .width();
}

TEST(ToolBarStyle, CombosAreUpToFifteenPixelsNarrower) {
    // Where the style leaves room, the full 15 pixels.
    RoomyStyle roomy;
    ToolBarStyle roomyNarrowing(new RoomyStyle);
    ComboNoWheel plain;
    ComboNoWheel narrowed;
    for (ComboNoWheel* combo : {&plain, &narrowed}) {
        combo->addItems({QStringLiteral("100%"), QStringLiteral("3200%")});
        combo->setStyleSheet(QStringLiteral("QWidget { font-size:11pt; }"));
    }
    plain.setStyle(&roomy);
    narrowed.setStyle(&roomyNarrowing);
    EXPECT_EQ(narrowed.sizeHint().width(), plain.sizeHint().width() - 15);
    EXPECT_EQ(narrowed.sizeHint().height(), plain.sizeHint().height());
    plain.setStyle(nullptr);
    narrowed.setStyle(nullptr);

    // Over the default style, never into the split chooser's icons.
    ToolBarStyle style;
    std::unique_ptr<ComboNoWheel> const icons(ToolBarParts::CreateSplitModeCombo());
    int const before = icons->sizeHint().width();
    icons->setStyle(&style);
    EXPECT_LE(icons->sizeHint().width(), before);
    EXPECT_GE(icons->sizeHint().width(), before - 15);
    EXPECT_GE(FieldWidth(*icons), icons->iconSize().width() + 4);
    icons->setStyle(nullptr);

    // Other widgets keep their sizes.
    QPushButton button(QStringLiteral("Original"));
    QSize const sized = button.sizeHint();
    button.setStyle(&style);
    EXPECT_EQ(button.sizeHint(), sized);
    button.setStyle(nullptr);
}

}  // namespace
