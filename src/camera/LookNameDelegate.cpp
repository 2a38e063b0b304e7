#include "camera/LookNameDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <algorithm>

namespace {

// The font's size in its own unit: pixels when it is set in pixels.
double Size(QFont const& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont Resized(QFont font, double size) {
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(size)));
    } else {
        font.setPointSizeF(size);
    }
    return font;
}

}  // namespace

int LookNameDelegate::TextRoom(QStyleOptionViewItem const& option, QWidget const* widget) {
    QStyle const* const style = widget ? widget->style() : QApplication::style();
    // The margin the style keeps on each side of an item's text.
    int const margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return option.rect.width() - 2 * margin;
}

void LookNameDelegate::FitName(QStyleOptionViewItem& option, QWidget const* widget) {
    option.textElideMode = Qt::ElideRight;
    int const room = TextRoom(option, widget);
    if (room <= 0 || option.text.isEmpty()) return;
    double const width = QFontMetricsF(option.font).horizontalAdvance(option.text);
    if (width <= room) return;
    double const full = Size(option.font);
    double const smallest = full * kSmallestScale;
    double size = std::max(smallest, full * room / width);
    QFont font = Resized(option.font, size);
    // Whole pixels and hinting can leave the name a little too wide.
    while (size > smallest && QFontMetricsF(font).horizontalAdvance(option.text) > room) {
        size = std::max(smallest, size - 0.5);
        font = Resized(option.font, size);
    }
    option.font = font;
}

void LookNameDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       QModelIndex const& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    FitName(*option, option->widget);
}
