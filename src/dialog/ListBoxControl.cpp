/*
 * Shows a caption beside a combo box and reports the chosen item's integer value through
 * ValueChanged. A change of index emits ValueChanged, and a choice made by the user also emits
 * AddUndoStep. SetValueWithKey works the other way with the box's signals blocked, so a value set
 * from outside is not echoed back.
 */
#include "dialog/ListBoxControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

ListBoxControl::ListBoxControl(int key, QString label, QString const& tooltip)
    : key(key), comboBox(new ComboNoWheel(this)) {
    comboBox->setToolTip(tooltip);
    connect(comboBox, &QComboBox::currentIndexChanged, this, &ListBoxControl::OnSelectionChanged);
    connect(comboBox, &QComboBox::activated, this, &ListBoxControl::OnActivated);
    auto* const caption = new QLabel(label, this);
    caption->setToolTip(tooltip);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption, 1);
    layout->addWidget(comboBox, 3);
}

void ListBoxControl::AddPair(int value, QString const& text) {
    comboBox->addItem(text, value);
}

void ListBoxControl::OnSelectionChanged(int index) {
    emit ValueChanged(key, comboBox->itemData(index, Qt::UserRole).toInt());
}

void ListBoxControl::OnActivated(int) {
    emit AddUndoStep();
}

void ListBoxControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    int index = comboBox->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // A value no item carries is taken as an item number counted from 1.
        int const n = value.toInt();
        // Among five items the number 3 gives index 2. Zero or a negative number gives -1, which
        // leaves the box without a current item.
        index = n < comboBox->count() ? std::max(n - 1, -1) : 0;
    }
    QSignalBlocker const quiet(comboBox);
    comboBox->setCurrentIndex(index);
}
