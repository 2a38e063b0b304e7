#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QPropertyAnimation>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "dialog/ThumbnailStripRules.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Vector2.h"

class QScrollBar;

// A list of photos shown as square thumbnails, one item per photo, each keyed
// by an image id the caller chooses: one scrolling row (horizontal) or a
// wrapping grid (vertical). Thumbnails are drawn over a base texture that
// differs for selected items; the mouse drags and flicks the content past its
// ends, from where it springs back. Keeps the items whose thumbnails are to be
// rendered again and hands them out nearest to the current item first.
// GUI thread only.
class MultipleThumbnailsWidget : public QListWidget {
    Q_OBJECT

public:
    using FlickTimeStamp = ThumbnailStrip::FlickTimeStamp;

    // minimumItemSize: the pixmaps are made at least twice this large.
    // spacing: extra length of a cell along the strip, as a fraction of it.
    // aspect: height-for-width ratio, 0 for none. wrapNavigation: stepping
    // past either end goes round.
    MultipleThumbnailsWidget(QWidget* parent, int minimumItemSize, float spacing,
                             Qt::Orientation orientation, bool showCaptions, float aspect,
                             bool wrapNavigation);
    ~MultipleThumbnailsWidget() override;

    // The item is also marked for rendering.
    void AddThumbnailItem(int id, Image<unsigned char> const& image, QString const& name,
                          QString const& toolTip);
    // Nothing for an unknown id; an icon that cannot be made keeps the old one.
    void UpdateThumbnailImage(int id, Image<unsigned char> const& image, bool relayout);
    // The photo centred on the two base textures; null when memory ran out
    // (reported once per strip) or anything else failed.
    std::shared_ptr<QIcon> GenerateThumbnailIcon(Image<unsigned char> const& image,
                                                 Vector2<int> const& size);
    // A null texture leaves that one as it is; icons made before keep theirs.
    void UpdateThumbnailBaseTexture(std::shared_ptr<QImage> normal,
                                    std::shared_ptr<QImage> selected);
    void UpdateStyleSheet(QString const& extra);
    // 5: single selection, the current item kept centred, flicks snap to
    // items; any other value: extended selection.
    void SetSelectionMode(int mode);
    int SelectionMode() const { return stripSelectionMode; }
    // Makes the row current and scrolls to it; emitSignal reports the change,
    // force re-applies an unchanged row. Rows past the end are ignored.
    void SetCurrentRow(int row, QItemSelectionModel::SelectionFlags flags, bool emitSignal,
                       bool animate, bool force);
    void SetSelectedStateForAllThumbnails(bool selected);
    // Deselects everything but the current item.
    void ClearSelection();
    QList<int> GetIDsOfSelectedItems() const;
    // The row of the item with that id, or -1.
    int RowOfId(int id) const;
    // Marks the selected items for rendering; ids receives their ids.
    void AddSelectedItemsToDirtyList(std::vector<int>& ids);
    void AddAllItemsToDirtyList();
    // Takes the marked item nearest to the current one off the list; its id,
    // or -1 when none is marked.
    int TakeOneDirtyIndex();
    int DirtyCount() const { return dirtyList.size(); }
    // Whether the item with that id is marked for rendering.
    bool IsDirty(int id) const;
    static void ComputeBestFittingThumbnailArea(IntRect const& rect, double fx, double fy,
                                                Vector2<int> const& size, IntRect& out,
                                                double& scale);
    int GetMaximumItemSize() const { return maximumItemSize; }
    int heightForWidth(int width) const override;

    // The true scroll range of the content (the scroll bar's own is wider).
    int RangeMinimum() const { return rangeMinimum; }
    int RangeMaximum() const { return rangeMaximum; }
    QScrollBar* StripScrollBar() const { return scrollBar; }
    QPropertyAnimation const& ScrollAnimation() const { return *scrollAnimation; }
    // Replaces the clock of the flick samples (tests use a hand clock).
    void SetFlickClock(std::unique_ptr<ThumbnailStrip::FlickClock> clock);
    // Replaces the out-of-memory message box (tests count the reports).
    void SetOutOfMemoryReport(std::function<void(QString const&)> report);

signals:
    // Image ids of the item that was current and of the one now current;
    // (0, 0) once the last item is gone.
    void CurrentItemChangedSignal(int p_OldIndex, int p_NewIndex);
    void MaximumItemSizeChanged(int p_NewMaximumItemSize);

public slots:
    void filesRemoved(QList<int> ids);

private slots:
    void OnRangeChanged(int minRange, int maxRange);
    void OnScrollAnimationFinished() {}

public slots:
    void GotoPreviousImage();
    void GotoNextImage();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ResizeIconAndGrid(QSize const& s);
    int AlongStrip(QPoint const& p) const;
    int GridExtent() const;
    // A scroll value held inside the true range of the content.
    int HeldInRange(int value) const;
    // The scroll value at which the first item lies at the strip's start.
    int ContentStart() const;
    // The scroll value at which the item would be centred.
    int CentredValue(QListWidgetItem const& centred) const;
    QListWidgetItem* ItemWithId(int id) const;
    static int IdOf(QListWidgetItem const* item);
    void Flick(int releaseTime);
    void Click(QMouseEvent* e);
    void Animate(ThumbnailStrip::ScrollPlan const& plan);
    void ReportOutOfMemory();

    int maximumItemSize = 0;
    float spacing;
    Qt::Orientation orientation;
    bool showCaptions;
    float aspect;
    QList<QListWidgetItem const*> dirtyList;
    std::shared_ptr<QImage> normalBaseTexture;
    std::shared_ptr<QImage> selectedBaseTexture;
    int stripSelectionMode = 3;
    bool wrapNavigation;
    bool dragging = false;
    QPoint pressPosition{0, 0};
    int pressValue = 0;
    QScrollBar* scrollBar = nullptr;
    std::shared_ptr<QPropertyAnimation> scrollAnimation;
    std::unique_ptr<ThumbnailStrip::FlickClock> flickClock;
    int rangeMinimum = 0;
    int rangeMaximum = 0;
    int rangeMargin = 0;
    int animationDuration = 500;
    std::vector<FlickTimeStamp> flickSamples;
    std::function<void(QString const&)> outOfMemoryReport;
    bool outOfMemoryReported = false;
};
