#include "panels/ChannelItemDelegate.h"

#include <QPainter>

void ChannelItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                QModelIndex const& index) const {
    QItemDelegate::paint(painter, option, index);
    static char const* const digits[] = {QT_TR_NOOP(" 2"), QT_TR_NOOP(" 3"), QT_TR_NOOP(" 4"),
                                         QT_TR_NOOP(" 5")};
    int const row = index.row();
    if (row < 0 || row > 3) return;
    QString const hint = QChar(0x2325) + tr(digits[row]);
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    }
    painter->drawText(option.rect.translated(-2, 0), Qt::AlignRight | Qt::AlignVCenter, hint);
    painter->restore();
}
