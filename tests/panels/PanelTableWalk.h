/*
 * Checks a built control against the table entry it was made from. Class, key, label and tooltip
 * are compared for every kind of control; sliders are then compared with the registered range and
 * list boxes with the entry's items. Failures carry the key as text, so a loop over a whole table
 * shows which entry broke.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QStringList>
#include <optional>

#include "dialog/ListBoxControl.h"
#include "dialog/ParameterControl.h"
#include "dialog/SliderControl.h"
#include "framework/ParameterTypeRegistry.h"
#include "panels/PanelTable.h"

namespace panels_test {

// The texts a control shows: labels, button texts and slider captions.
inline QStringList ShownTexts(QWidget const* control) {
    // findChildren searches the whole subtree, so texts in nested widgets count as well.
    QStringList texts;
    for (QLabel const* label : control->findChildren<QLabel*>()) texts << label->text();
    for (QAbstractButton const* button : control->findChildren<QAbstractButton*>())
        texts << button->text();
    for (CustomSlider const* slider : control->findChildren<CustomSlider*>())
        texts << slider->Label();
    return texts;
}

// The control is of the entry's class, edits its key, shows its label and
// tooltip (untranslated here) and offers its key's registered range or its
// items.
inline void ExpectControlMatches(ParameterControl const* control, PanelControl const& entry) {
    // Turns the key's hex digits back into bytes: 0x43477374 becomes "43477374" and then "CGst".
    std::string const key =
        QByteArray::fromHex(QByteArray::number(uint(entry.key), 16)).toStdString();
    // A failed ASSERT leaves this helper at once, which keeps the lines below from using a null
    // control; the caller goes on.
    ASSERT_NE(control, nullptr) << key;
    EXPECT_STREQ(control->metaObject()->className(), ControlClassName(entry.kind)) << key;
    EXPECT_TRUE(control->GetKeys().contains(entry.key)) << key;
    if (entry.label) {
        EXPECT_TRUE(ShownTexts(control).contains(entry.label)) << key;
    }
    if (entry.tooltip) {
        // The tooltip may sit on the control itself or on any widget inside it.
        QStringList tips{control->toolTip()};
        for (QWidget const* part : control->findChildren<QWidget*>()) tips << part->toolTip();
        EXPECT_TRUE(tips.contains(entry.tooltip)) << key;
    }
    if (auto const* slider = qobject_cast<SliderControl const*>(control)) {
        std::optional<ParameterRange> const range =
            ParameterTypeRegistry::single.GetRangeForKey(entry.key);
        ASSERT_TRUE(range) << key;
        // A slider has either a whole-number or a real number box; one that is neither fails the
        // ASSERT in the other branch.
        if (auto const* box = qobject_cast<QSpinBox const*>(slider->NumberBox())) {
            EXPECT_EQ(box->minimum(), range->minimum) << key;
            EXPECT_EQ(box->maximum(), range->maximum) << key;
        } else {
            auto const* real = qobject_cast<QDoubleSpinBox const*>(slider->NumberBox());
            ASSERT_NE(real, nullptr) << key;
            EXPECT_DOUBLE_EQ(real->minimum(), range->minimum) << key;
            EXPECT_DOUBLE_EQ(real->maximum(), range->maximum) << key;
        }
    }
    if (auto const* list = qobject_cast<ListBoxControl const*>(control)) {
        // Must stop on a mismatch, since the loop indexes entry.items by the box's row.
        ASSERT_EQ(list->ComboBox()->count(), int(entry.items.size())) << key;
        for (int i = 0; i < list->ComboBox()->count(); ++i) {
            EXPECT_EQ(list->ComboBox()->itemText(i), entry.items[i].text) << key;
            EXPECT_EQ(list->ComboBox()->itemData(i).toInt(), entry.items[i].value) << key;
        }
    }
}

}  // namespace panels_test
