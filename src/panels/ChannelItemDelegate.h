#pragma once

#include <QItemDelegate>

// Paints the channel list's items with their shortcut drawn at the right, in
// the platform's own words for the keys (Alt+2 here, the Option sign on the
// Mac).
class ChannelItemDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;

    // The shortcut of the row's channel (Alt+2 to Alt+5); empty for other rows.
    static QString ShortcutText(int row);
};
