// Writes a picture of every control into the build folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "dialog/CheckboxControl.h"
#include "dialog/ColorControl.h"
#include "dialog/ComboNoWheel.h"
#include "dialog/DoubleSliderControl.h"
#include "dialog/IntSliderControl.h"
#include "dialog/ListBoxControl.h"
#include "dialog/RandomSeedControl.h"
#include "framework/ParameterKey.h"
#include "support/OutputPath.h"

namespace {

using velmo::test::OutputPath;

// Builds one page with the parameter controls under captions, gives them values, and saves
// pictures of the page and of single controls. Values are set before anything is grabbed, and the
// page is shown first so that its layout has placed the controls. The colour control's menu is
// grabbed separately and painted beside the page. The checks cover only that the window appears
// and the files are written; how the controls look is left to the eye.
TEST(Gallery, EveryControlIsDrawnToAPicture) {
    QWidget page;
    page.setWindowTitle(QStringLiteral("Parameter controls"));
    auto* const layout = new QVBoxLayout(&page);
    // Adding to the layout makes the page the parent of caption and control, so the page deletes
    // them and the pointers stay usable until the test ends.
    auto add = [&](char const* caption, QWidget* control) {
        auto* const title = new QLabel(QString::fromLatin1(caption));
        QFont small = title->font();
        small.setItalic(true);
        title->setFont(small);
        layout->addWidget(title);
        layout->addWidget(control);
        return control;
    };

    auto* const symmetric =
        new IntSliderControl("CFtn"_key, "Tint", "Shifts the colours", -100, 100);
    symmetric->SetValueWithKey("CFtn"_key, 25);
    add("IntSliderControl -100..100 (centre mark)", symmetric);
    auto* const oneSided = new IntSliderControl("CFgr"_key, "Grain", "Grain amount", 0, 100);
    oneSided->SetValueWithKey("CFgr"_key, 60);
    add("IntSliderControl 0..100", oneSided);
    auto* const floating = new DoubleSliderControl("CFbl"_key, "Blur", "Blur width", 0.5, 1.5);
    floating->SetValueWithKey("CFbl"_key, 1.337);
    add("DoubleSliderControl 0.5..1.5", floating);
    auto* const check = new CheckboxControl("CFha"_key, "Halation", "Glow around highlights");
    check->SetValueWithKey("CFha"_key, true);
    add("CheckboxControl", check);
    auto* const list = new ListBoxControl("CFfm"_key, "Film", "The film stock");
    list->AddPair(10, "Portrait 160");
    list->AddPair(20, "Slide 100");
    // 20 is the number given with the second pair, not a row, so the list shows "Slide 100".
    list->SetValueWithKey("CFfm"_key, 20);
    add("ListBoxControl", list);
    auto* const seed = new RandomSeedControl("RndS"_key);
    seed->SetValueWithKey("RndS"_key, 4711);
    add("RandomSeedControl", seed);
    auto* const colour = new ColorControl("CFtc"_key, "Tone colour", "The toning colour", true);
    colour->SetValueWithKey("CFtc"_key, QStringLiteral("RGB: 180 120 60 "));
    add("ColorControl", colour);
    auto* const combo = new ComboNoWheel;
    combo->addItems({"12.5%", "25%", "50%", "100%"});
    // Counted from zero, so the box shows "100%".
    combo->setCurrentIndex(3);
    add("ComboNoWheel", combo);

    // The height is asked for only now, when the layout knows all the controls.
    page.resize(420, page.sizeHint().height());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    QPixmap const controls = page.grab();
    // The colour menu beside the controls, as it opens from the button.
    QPixmap const menu = colour->Menu()->grab();
    // The 20 extra pixels make a gap of 10 before the menu and a margin of 10 after it: with
    // controls 420 wide, the menu starts at 430.
    QPixmap gallery(controls.width() + menu.width() + 20,
                    std::max(controls.height(), menu.height()));
    gallery.fill(Qt::white);
    {
        // The block ends the painter before the pixmap is saved.
        QPainter painter(&gallery);
        painter.drawPixmap(0, 0, controls);
        painter.drawPixmap(controls.width() + 10, 0, menu);
    }
    EXPECT_TRUE(gallery.save(OutputPath(QStringLiteral("dialog_controls_gallery.png"))));
    // Each control alone, at twice the size, for a closer look.
    QList<std::pair<char const*, QWidget*>> const each = {
        {"int_slider", symmetric}, {"double_slider", floating}, {"checkbox", check},
        {"list_box", list},        {"random_seed", seed},       {"color", colour},
        {"combo_no_wheel", combo}};
    for (auto const& [name, control] : each) {
        QPixmap const alone = control->grab();
        // The name "int_slider" gives dialog_int_slider.png.
        QString const file = QStringLiteral("dialog_%1.png").arg(QString::fromLatin1(name));
        // Both sides are doubled, so the proportions stay.
        EXPECT_TRUE(alone.scaled(alone.size() * 2).save(OutputPath(file)));
    }
}

}  // namespace
