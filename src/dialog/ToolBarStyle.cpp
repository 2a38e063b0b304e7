/*
 * Lets the base style size a combo box, measures how much of its edit field the contents leave
 * free, and takes at most that much off the width.
 */
#include "dialog/ToolBarStyle.h"

#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

constexpr int kNarrowing = 15;

}  // namespace

ToolBarStyle::ToolBarStyle(QStyle* base) : QProxyStyle(base) {}

QSize ToolBarStyle::sizeFromContents(ContentsType type, QStyleOption const* option,
                                     QSize const& size, QWidget const* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_ComboBox) return result;
    // Stays at the full narrowing when the option is not a combo box's.
    int room = kNarrowing;
    if (auto const* combo = qstyleoption_cast<QStyleOptionComboBox const*>(option)) {
        // What the field beside the arrow holds beyond the contents.
        QStyleOptionComboBox probe(*combo);
        probe.rect = QRect(QPoint(0, 0), result);
        room = subControlRect(CC_ComboBox, &probe, SC_ComboBoxEditField, widget).width() -
               size.width();
    }
    // A field of 70 for contents of 60 loses 10; a field narrower than its contents loses nothing.
    result.setWidth(result.width() - std::clamp(room, 0, kNarrowing));
    return result;
}
