/*
 * Moves the strip in answer to keys, wheel, drags, flicks and changes of the current row. The
 * scroll bar gets a fixed range far wider than the content, so that a drag can pull past the ends;
 * the true limits live in rangeMinimum and rangeMaximum, and the code here has to apply them
 * itself. OnRangeChanged renews them when the view sets a new range. A press only records where
 * things started, moves turn into a drag past a threshold, and the release decides between flick
 * and click.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "dialog/MultipleThumbnailsWidget.h"

namespace {

// The scroll bar's own range: room for the content to be pulled past its ends.
int constexpr kOverscrollRange = 10000;

}  // namespace

int MultipleThumbnailsWidget::AlongStrip(QPoint const& p) const {
    return orientation == Qt::Horizontal ? p.x() : p.y();
}

int MultipleThumbnailsWidget::GridExtent() const {
    return orientation == Qt::Horizontal ? gridSize().width() : gridSize().height();
}

void MultipleThumbnailsWidget::SetCurrentRow(int row, QItemSelectionModel::SelectionFlags flags,
                                             bool emitSignal, bool animate, bool force) {
    if (row >= count()) return;
    // Read before the row changes, because the calls below move the bar at once and the animation
    // needs the old value as its start.
    int const a = scrollBar->value();
    if (row != currentRow() || force) {
        int const old = currentRow();
        QListWidget::setCurrentRow(row, flags);
        QListWidgetItem const* const oldItem = old >= 0 && old < count() ? item(old) : nullptr;
        // The signal needs an item on both sides, so going from no current item to a first one is
        // not reported. A forced repeat of the same row is reported with two equal ids.
        if (emitSignal && oldItem && currentItem()) {
            emit CurrentItemChangedSignal(IdOf(oldItem), IdOf(currentItem()));
        }
    } else if (currentItem() && (flags & QItemSelectionModel::Select) &&
               !currentItem()->isSelected()) {
        // The view makes its first item current when it takes the focus,
        // without selecting it; a request to select it must still do so.
        selectionModel()->select(currentIndex(), flags);
    }
    // Without a current item the strip shows from its start: whatever it was
    // scrolled to would read as chosen.
    int b = ContentStart();
    if (QListWidgetItem* const current = currentItem()) {
        ScrollHint hint = PositionAtCenter;
        if (stripSelectionMode != 5) {
            QRect const r = visualItemRect(current);
            // The smaller gap between the item and the two edges of the strip, negative when the
            // item sticks out. An item from 40 to 139 in a width of 200 gives min(40, 60) = 40.
            int const m = orientation == Qt::Horizontal
                              ? std::min(r.left(), width() - 1 - r.right())
                              : std::min(r.top(), height() - 1 - r.bottom());
            bool const updates =
                flags != QItemSelectionModel::SelectionFlags(QItemSelectionModel::NoUpdate);
            hint = ThumbnailStrip::CentreOnCurrent(m, updates) ? PositionAtCenter : EnsureVisible;
        }
        // Jumps to the target so that its scroll value can be read from the bar. When animated,
        // the movement then starts over from the old value.
        scrollToItem(current, hint);
        b = HeldInRange(scrollBar->value());
    }
    if (isVisible() && animate && b != a) {
        Animate({a, b, animationDuration, QEasingCurve::OutCubic});
    } else {
        scrollBar->setValue(b);
    }
}

void MultipleThumbnailsWidget::Animate(ThumbnailStrip::ScrollPlan const& plan) {
    // Calling start on a running animation does nothing, hence the stop. KeepWhenStopped leaves
    // the object alive, since scrollAnimation owns it and it is used again.
    scrollAnimation->stop();
    scrollAnimation->setStartValue(plan.start);
    scrollAnimation->setEndValue(plan.end);
    scrollAnimation->setDuration(plan.duration);
    scrollAnimation->setEasingCurve(plan.easing);
    scrollAnimation->start(QAbstractAnimation::KeepWhenStopped);
}

void MultipleThumbnailsWidget::OnRangeChanged(int minRange, int maxRange) {
    // The setRange below emits rangeChanged once more. This test ends that nested call, which
    // would otherwise take the widened range for the content's.
    if (minRange == -kOverscrollRange) return;
    rangeMargin = 0;
    if (stripSelectionMode == 5) {
        int const extent = orientation == Qt::Horizontal ? width() : height();
        // Room to centre the end items: a view of 500 with cells of 100 gives 200, and a content
        // range of 0 to 600 becomes -200 to 800.
        rangeMargin = (extent - GridExtent()) / 2;
    }
    if (scrollAnimation && scrollAnimation->state() == QAbstractAnimation::Running) {
        // The movement was planned for the old range, so it is cut short at its end value; the
        // code below then holds or centres the result anew.
        scrollAnimation->stop();
        scrollBar->setValue(scrollAnimation->endValue().toInt());
    }
    rangeMinimum = minRange - rangeMargin;
    rangeMaximum = maxRange + rangeMargin;
    scrollBar->setRange(-kOverscrollRange, kOverscrollRange);
    if (!currentItem()) {
        scrollBar->setValue(ContentStart());
    } else if (stripSelectionMode == 5) {
        scrollToItem(currentItem(), PositionAtCenter);
    } else {
        scrollBar->setValue(HeldInRange(scrollBar->value()));
    }
}

// std::clamp needs its limits in order, and they can cross when a cell is longer than the view. A
// view of 100 with a cell of 160 has a margin of -30, which turns a range of 0 to 20 into 30 to
// -10; the result is then 30.
int MultipleThumbnailsWidget::HeldInRange(int value) const {
    return std::clamp(value, rangeMinimum, std::max(rangeMinimum, rangeMaximum));
}

int MultipleThumbnailsWidget::ContentStart() const {
    // The margin only lets the first item be centred.
    return HeldInRange(rangeMinimum + rangeMargin);
}

void MultipleThumbnailsWidget::GotoNextImage() {
    if (count() == 0) return;
    // Without a current item, row -1 leads to row 0. From the last of five rows, wrapping gives 0;
    // otherwise the row stays 4 and nothing happens.
    int const r =
        wrapNavigation ? (currentRow() + 1) % count() : std::min(count() - 1, currentRow() + 1);
    if (r != currentRow()) SetCurrentRow(r, QItemSelectionModel::ClearAndSelect, true, true, false);
}

void MultipleThumbnailsWidget::GotoPreviousImage() {
    if (count() == 0) return;
    int r = 0;
    if (wrapNavigation) {
        // Without a current item, wrapping goes to the last row, and the other branch goes to row
        // 0.
        r = currentRow() <= 0 ? count() - 1 : currentRow() - 1;
    } else {
        r = std::max(0, currentRow() - 1);
    }
    if (r != currentRow()) SetCurrentRow(r, QItemSelectionModel::ClearAndSelect, true, true, false);
}

void MultipleThumbnailsWidget::keyPressEvent(QKeyEvent* e) {
    // A held key moves a single step. The base class is not called, so its own keys, such as Home
    // and End, have no effect here.
    if (e->isAutoRepeat()) return;
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            e->accept();
            GotoPreviousImage();
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            e->accept();
            GotoNextImage();
            break;
        default:
            break;
    }
}

void MultipleThumbnailsWidget::resizeEvent(QResizeEvent* e) {
    ResizeIconAndGrid(e->size());
    int const iconWidth = iconSize().width();
    int const grown = ThumbnailStrip::GrownMaximumItemSize(maximumItemSize, iconWidth);
    if (grown != maximumItemSize) {
        int const old = maximumItemSize;
        maximumItemSize = grown;
        QSize const target(grown, grown);
        // Stretches the existing pixmaps of both states to the new size. No item is marked for
        // rendering here; the signal tells listeners about the new size.
        for (int row = 0; row < count(); ++row) {
            QIcon const icon = item(row)->icon();
            QIcon larger(icon.pixmap(QSize(old, old), QIcon::Normal)
                             .scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            larger.addPixmap(icon.pixmap(QSize(old, old), QIcon::Selected)
                                 .scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                             QIcon::Selected, QIcon::Off);
            item(row)->setIcon(larger);
        }
        emit MaximumItemSizeChanged(maximumItemSize);
    }
    // The cells may have moved, so the current item is brought back into place without a signal,
    // an animation or a change of selection.
    SetCurrentRow(currentRow(), QItemSelectionModel::NoUpdate, false, false, false);
}

void MultipleThumbnailsWidget::wheelEvent(QWheelEvent* e) {
    QListWidget::wheelEvent(e);
    // The scroll bar's own range leaves room to pull the content past its
    // ends; the wheel stops where a drag comes to rest: at the ends of the
    // content, or with the first or the last item centred.
    int low = rangeMinimum;
    int high = std::max(rangeMinimum, rangeMaximum);
    if (stripSelectionMode == 5 && count() > 0) {
        low = HeldInRange(CentredValue(*item(0)));
        high = HeldInRange(CentredValue(*item(count() - 1)));
    }
    int const value = scrollBar->value();
    if (int const held = std::clamp(value, low, std::max(low, high)); held != value) {
        scrollBar->setValue(held);
    }
}

int MultipleThumbnailsWidget::CentredValue(QListWidgetItem const& centred) const {
    // As the view centres an item when asked to scroll to it.
    QRect const r = visualItemRect(&centred);
    bool const horizontal = orientation == Qt::Horizontal;
    int const view = horizontal ? viewport()->width() : viewport()->height();
    int const length = horizontal ? r.width() : r.height();
    // The item's rectangle is relative to the scrolled view, so adding the bar's value makes the
    // result independent of the present position. With a value of 300, an item at 50, a view of
    // 500 and a cell of 100 this is 300 + 50 - 200 = 150.
    return scrollBar->value() + AlongStrip(r.topLeft()) - (view - length) / 2;
}

// Selects nothing yet, as the press may begin a drag. Stopping the animation keeps the content
// still under the pointer.
void MultipleThumbnailsWidget::mousePressEvent(QMouseEvent* e) {
    dragging = false;
    pressPosition = e->position().toPoint();
    pressValue = scrollBar->value();
    scrollAnimation->stop();
    flickClock->Restart();
    flickSamples.clear();
    flickSamples.push_back({AlongStrip(pressPosition), flickClock->Elapsed()});
}

void MultipleThumbnailsWidget::mouseMoveEvent(QMouseEvent* e) {
    QPoint const at = e->position().toPoint();
    int const d = AlongStrip(at) - AlongStrip(pressPosition);
    // Up to 10 pixels still count as a click. Once past that, the drag continues even if the
    // pointer returns to its start.
    if (!dragging && std::abs(d) <= 10) return;
    dragging = true;
    flickSamples.push_back({AlongStrip(at), flickClock->Elapsed()});
    // The value runs against the pointer: 30 pixels to the right lower it by 30, so the content
    // follows the hand. Counting from pressValue keeps the damping from building up over
    // successive moves.
    scrollBar->setValue(
        ThumbnailStrip::DampOutsideRange(pressValue - d, rangeMinimum, rangeMaximum));
}

void MultipleThumbnailsWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Read first, so that handling the release does not lengthen the measured time.
    int const releaseTime = flickClock->Elapsed();
    if (dragging && flickSamples.size() >= 2) {
        Flick(releaseTime);
    } else {
        Click(e);
    }
    dragging = false;
}

void MultipleThumbnailsWidget::Flick(int releaseTime) {
    double const s = ThumbnailStrip::FlickVelocity(flickSamples, releaseTime);
    int const distance = ThumbnailStrip::FlickDistance(animationDuration, s);
    int const target =
        ThumbnailStrip::DampOutsideRange(scrollBar->value() - distance, rangeMinimum, rangeMaximum);
    if (stripSelectionMode == 5) {
        int const row = ThumbnailStrip::SnapRow(target, rangeMinimum, GridExtent(), count());
        // Landing on the row that is already current sends no signal, but SetCurrentRow still
        // scrolls it back to the centre.
        SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, true, true, false);
        return;
    }
    Animate(ThumbnailStrip::FlickAnimation(scrollBar->value(), target, rangeMinimum, rangeMaximum,
                                           animationDuration));
}

void MultipleThumbnailsWidget::Click(QMouseEvent* e) {
    QListWidgetItem* const hit = itemAt(e->position().toPoint());
    if (!hit) return;
    int const r = row(hit);
    Qt::KeyboardModifiers const modifiers = e->modifiers();
    if (modifiers == Qt::NoModifier) {
        // A plain click on the only selected, current item changes nothing. With several selected,
        // force lets a click on the current one reduce the selection to it.
        if (selectedItems().size() == 1 && r == currentRow()) return;
        SetCurrentRow(r, QItemSelectionModel::ClearAndSelect, true, true, true);
    } else if (modifiers & Qt::ShiftModifier) {
        // The current row stays where it is and serves as the anchor: with row 2 current, Shift on
        // row 5 selects 2 to 5, and Shift on row 0 then selects 0 to 2. Shift is tested before
        // Control, so both together select a range.
        int const low = std::min(r, currentRow());
        int const high = std::max(r, currentRow());
        {
            QSignalBlocker const quiet(this);
            for (int k = 0; k < count(); ++k) item(k)->setSelected(k >= low && k <= high);
        }
        emit itemSelectionChanged();
    } else if (modifiers & Qt::ControlModifier) {
        // Control toggles other items only; the current one keeps its state and stays current.
        if (r == currentRow()) return;
        {
            QSignalBlocker const quiet(this);
            hit->setSelected(!hit->isSelected());
        }
        emit itemSelectionChanged();
    }
}
