#pragma once

#include <QStyledItemDelegate>

// Draws a look strip's item with the look's whole name under its thumbnail:
// a name wider than the item is set in a smaller font, down to a limit that
// stays legible, and only beyond it cut at its end, never in its middle.
class LookNameDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The smallest font a name is shrunk to, as a share of the strip's.
    static constexpr double kSmallestScale = 0.7;

    // The width the item's text may take inside its rectangle.
    static int TextRoom(QStyleOptionViewItem const& option, QWidget const* widget);
    // Sets the option's font and elide mode so that its text fits.
    static void FitName(QStyleOptionViewItem& option, QWidget const* widget);

protected:
    void initStyleOption(QStyleOptionViewItem* option, QModelIndex const& index) const override;
};
