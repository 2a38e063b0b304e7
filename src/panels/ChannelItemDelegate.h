#pragma once

#include <QItemDelegate>

// Paints the channel list's items with their shortcut drawn at the right,
// the Option key sign followed by the digit.
class ChannelItemDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;
};
