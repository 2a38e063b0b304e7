/*
 * Builds two combo boxes without a parent, which the caller must place in a widget or delete. The
 * zoom chooser takes over the entry and sends it each choice the user makes, so chosen and typed
 * zooms pass through the same textModified().
 */
#include "dialog/ToolBarParts.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QIcon>

#include "dialog/ComboNoWheel.h"
#include "dialog/ZoomLineEdit.h"

namespace ToolBarParts {

ComboNoWheel* CreateZoomCombo(ZoomLineEdit* entry) {
    auto* combo = new ComboNoWheel();
    // activated comes from the user's choices only, not from a change of index in code.
    QObject::connect(combo, &QComboBox::activated, entry, &ZoomLineEdit::textModified);
    entry->setAlignment(Qt::AlignRight);
    combo->setLineEdit(entry);
    for (char const* step :
         {"12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%", "1600%", "3200%"}) {
        combo->addItem(QString::fromLatin1(step));
    }
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Room for a shown zoom such as "66.67 %", which is longer than any entry.
    combo->setMinimumContentsLength(7);
    combo->setEditable(true);
    // Otherwise Return would add the typed text to the list of steps.
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* validator = new QDoubleValidator(12.5, 3200, 2, combo);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // Must follow setLineEdit(): a combo box without a line edit ignores a validator.
    combo->setValidator(validator);
    combo->setToolTip(QCoreApplication::translate(
        "FilterDialog", "Type to set a new zoom level or choose one from the menu."));
    return combo;
}

ComboNoWheel* CreateSplitModeCombo() {
    auto* combo = new ComboNoWheel();
    for (char const* icon :
         {":/icons/split_none_24_normal.png", ":/icons/split_horizontal_AB_24_normal.png",
          ":/icons/split_vertical_BA_24_normal.png", ":/icons/split_horizontal_BA_24_normal.png",
          ":/icons/split_vertical_AB_24_normal.png"}) {
        // The order of the list fixes the indexes, so a new icon belongs at the end.
        combo->addItem(QIcon(QString::fromLatin1(icon)), QString());
    }
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setToolTip(
        QCoreApplication::translate("FilterDialog", "Selects split mode for the preview"));
    return combo;
}

}  // namespace ToolBarParts
