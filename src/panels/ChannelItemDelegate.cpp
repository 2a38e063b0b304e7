/*
 * Draws each list item as usual, then its channel's shortcut over the right edge.
 */
#include "panels/ChannelItemDelegate.h"

#include <QKeySequence>
#include <QPainter>

QString ChannelItemDelegate::ShortcutText(int row) {
    if (row < 0 || row > 3) return QString();
    // Row 0 gives Alt+2 and row 3 gives Alt+5, the digits following the rows.
    return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_2 + row)).toString(QKeySequence::NativeText);
}

void ChannelItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                QModelIndex const& index) const {
    QItemDelegate::paint(painter, option, index);
    QString const hint = ShortcutText(index.row());
    if (hint.isEmpty()) return;
    // The painter is shared with the items drawn next, so the pen change must not outlast this
    // one.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    }
    painter->drawText(option.rect.translated(-2, 0), Qt::AlignRight | Qt::AlignVCenter, hint);
    painter->restore();
}
