/*
 * Builds the thumbnail strip, composes its icons and tracks which items wait to be rendered;
 * scrolling and mouse input are in MultipleThumbnailsWidgetScrolling.cpp. An item carries its
 * caller's id as user data, and a lookup by id walks the rows. A new item enters dirtyList at
 * once, TakeOneDirtyIndex removes an entry and returns its id, and UpdateThumbnailImage puts a new
 * icon on the item with a given id. dirtyList holds bare item pointers, so an item must leave it
 * before being deleted.
 */
#include "dialog/MultipleThumbnailsWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <new>

#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"

namespace {

QString const kBaseStyleSheet = QStringLiteral(
    "QListView::item {border: 0px none #000000;selection-color: black;"
    "selection-background-color: black;}");

// Over the strip's own window, which need not hold the focus.
void ShowOutOfMemory(QWidget* strip, QString const& message) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    AskPlain(strip, QMessageBox::Critical,
             identity ? identity->GetProductName() : QApplication::applicationDisplayName(),
             message);
}

// The photo centred, unscaled, on the texture stretched over the whole pixmap.
QPixmap ComposeThumbnail(QImage const& photo, QImage const& texture, Vector2<int> const& size) {
    // QImage and QPixmap report a failed allocation by being null. Throwing bad_alloc for both
    // lets GenerateThumbnailIcon handle them like a failed new and report them.
    QImage canvas(size.x, size.y, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) throw std::bad_alloc();
    canvas.fill(Qt::transparent);
    {
        // The inner scope destroys the painter, which finishes the drawing before the canvas
        // becomes a pixmap.
        QPainter painter(&canvas);
        painter.drawImage(QRect(0, 0, size.x, size.y), texture);
        // A photo 120 pixels wide on a canvas of 200 starts at x = 40. One 260 wide starts at -30
        // and loses 30 pixels on either side.
        painter.drawImage(QPoint((size.x - photo.width()) / 2, (size.y - photo.height()) / 2),
                          photo);
    }
    QPixmap pixmap = QPixmap::fromImage(canvas);
    if (pixmap.isNull()) throw std::bad_alloc();
    return pixmap;
}

}  // namespace

MultipleThumbnailsWidget::MultipleThumbnailsWidget(QWidget* parent, int minimumItemSize,
                                                   float spacing, Qt::Orientation orientation,
                                                   bool showCaptions, float aspect,
                                                   bool wrapNavigation)
    : QListWidget(parent),
      spacing(spacing),
      orientation(orientation),
      showCaptions(showCaptions),
      aspect(aspect),
      wrapNavigation(wrapNavigation),
      flickClock(ThumbnailStrip::MakeWallClock()),
      outOfMemoryReport([this](QString const& message) { ShowOutOfMemory(this, message); }) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (orientation == Qt::Horizontal) {
        maximumItemSize = height();
        setWrapping(false);
        scrollBar = horizontalScrollBar();
    } else {
        maximumItemSize = width();
        setWrapping(true);
        scrollBar = verticalScrollBar();
    }
    // A view of 100 pixels with a minimum of 64 gives 128. resizeEvent may replace this size
    // later.
    maximumItemSize = std::max(maximumItemSize, 2 * minimumItemSize);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &MultipleThumbnailsWidget::OnRangeChanged);
    // Records the true range and widens the bar's own without waiting for the first rangeChanged.
    // scrollAnimation is still null at this point, which OnRangeChanged allows for.
    OnRangeChanged(scrollBar->minimum(), scrollBar->maximum());

    QListWidget::setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewMode(QListView::IconMode);
    // The view mode resets wrapping; the orientation decides it.
    setWrapping(orientation != Qt::Horizontal);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectItems);

    flickClock->Restart();
    scrollAnimation = std::make_shared<QPropertyAnimation>(scrollBar, "value");
    connect(scrollAnimation.get(), &QPropertyAnimation::finished, this,
            &MultipleThumbnailsWidget::OnScrollAnimationFinished);

    selectedBaseTexture =
        std::make_shared<QImage>(QStringLiteral(":/icons/BatchThumbnailBase_Selected.png"));
    normalBaseTexture =
        std::make_shared<QImage>(QStringLiteral(":/icons/BatchThumbnailBase_Normal.png"));
    UpdateStyleSheet(QString());

    // Layouts ask for heightForWidth only when the size policy announces it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MultipleThumbnailsWidget::~MultipleThumbnailsWidget() {
    // The animation drives the scroll bar, which the list deletes.
    scrollAnimation->stop();
}

// The clock must not be null: it is restarted here and again on the next press.
void MultipleThumbnailsWidget::SetFlickClock(std::unique_ptr<ThumbnailStrip::FlickClock> clock) {
    flickClock = std::move(clock);
    flickClock->Restart();
}

// The report must be callable. Replacing it does not rearm a strip that has already reported,
// because outOfMemoryReported stays set.
void MultipleThumbnailsWidget::SetOutOfMemoryReport(std::function<void(QString const&)> report) {
    outOfMemoryReport = std::move(report);
}

void MultipleThumbnailsWidget::ReportOutOfMemory() {
    // One box per strip: a strip of many photos would otherwise stack them.
    if (outOfMemoryReported) return;
    // Set before the call, so that a failure met while the report is still running does not start
    // a second one.
    outOfMemoryReported = true;
    outOfMemoryReport(
        tr("The filter ran out of available memory while rendering the preview image."));
}

int MultipleThumbnailsWidget::IdOf(QListWidgetItem const* item) {
    return item->data(Qt::UserRole).toInt();
}

// Ids are not checked for duplicates when items are added. If two are alike, the first row wins
// here and in the methods built on this lookup.
QListWidgetItem* MultipleThumbnailsWidget::ItemWithId(int id) const {
    for (int row = 0; row < count(); ++row) {
        if (IdOf(item(row)) == id) return item(row);
    }
    return nullptr;
}

int MultipleThumbnailsWidget::RowOfId(int id) const {
    QListWidgetItem* const found = ItemWithId(id);
    return found ? row(found) : -1;
}

bool MultipleThumbnailsWidget::IsDirty(int id) const {
    QListWidgetItem const* const found = ItemWithId(id);
    return found && dirtyList.contains(found);
}

std::shared_ptr<QIcon> MultipleThumbnailsWidget::GenerateThumbnailIcon(
    Image<unsigned char> const& image, Vector2<int> const& size) {
    try {
        IntRect const& bounds = image.Bounds();
        // The QImage only wraps the buffer, using the buffer's own row stride, so the pixels must
        // stay in place while it is in use. Both pixmaps are painted copies, and the finished icon
        // no longer needs the buffer.
        QImage const photo(
            image.buffer.data, bounds.Width(), bounds.Height(), image.buffer.rowBytes,
            image.organization.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        auto icon = std::make_shared<QIcon>(ComposeThumbnail(photo, *normalBaseTexture, size));
        // The view draws this second pixmap for a selected item, so a change of selection needs no
        // new rendering.
        icon->addPixmap(ComposeThumbnail(photo, *selectedBaseTexture, size), QIcon::Selected,
                        QIcon::Off);
        return icon;
    } catch (std::bad_alloc const&) {
        ReportOutOfMemory();
    } catch (...) {
    }
    return nullptr;
}

void MultipleThumbnailsWidget::AddThumbnailItem(int id, Image<unsigned char> const& image,
                                                QString const& name, QString const& toolTip) {
    auto* item = new QListWidgetItem();
    // When no icon can be made the item is still added and marked, so a later render can supply
    // one.
    if (auto const icon =
            GenerateThumbnailIcon(image, Vector2<int>(maximumItemSize, maximumItemSize))) {
        item->setIcon(*icon);
    }
    item->setToolTip(toolTip.isEmpty() ? name : toolTip);
    if (showCaptions) item->setText(name);
    item->setData(Qt::UserRole, id);
    addItem(item);
    dirtyList.append(item);
}

void MultipleThumbnailsWidget::UpdateThumbnailImage(int id, Image<unsigned char> const& image,
                                                    bool relayout) {
    QListWidgetItem* const item = ItemWithId(id);
    if (!item) return;
    if (auto const icon =
            GenerateThumbnailIcon(image, Vector2<int>(maximumItemSize, maximumItemSize))) {
        item->setIcon(*icon);
    }
    // The cells fit the view inside the frame, as on a resize.
    if (relayout) ResizeIconAndGrid(viewport()->size());
}

void MultipleThumbnailsWidget::UpdateThumbnailBaseTexture(std::shared_ptr<QImage> normal,
                                                          std::shared_ptr<QImage> selected) {
    if (normal) normalBaseTexture = std::move(normal);
    if (selected) selectedBaseTexture = std::move(selected);
}

// The extra rules follow the base ones and so win where both set the same property with equal
// weight. Each call replaces the extra rules of the one before.
void MultipleThumbnailsWidget::UpdateStyleSheet(QString const& extra) {
    setStyleSheet(kBaseStyleSheet + extra);
}

void MultipleThumbnailsWidget::SetSelectionMode(int mode) {
    // Kept apart from Qt's own mode, because the scrolling code tests this number to decide on
    // centring and snapping.
    stripSelectionMode = mode;
    bool const single = mode == 5;
    QListWidget::setSelectionMode(single ? QAbstractItemView::SingleSelection
                                         : QAbstractItemView::ExtendedSelection);
    ScrollMode const scroll = single ? ScrollPerItem : ScrollPerPixel;
    setHorizontalScrollMode(scroll);
    setVerticalScrollMode(scroll);
}

void MultipleThumbnailsWidget::SetSelectedStateForAllThumbnails(bool selected) {
    {
        // Each setSelected could otherwise emit itemSelectionChanged. With the widget's signals
        // blocked, listeners get a single one for the whole batch, even if no state changed.
        QSignalBlocker const quiet(this);
        for (int row = 0; row < count(); ++row) item(row)->setSelected(selected);
    }
    emit itemSelectionChanged();
}

void MultipleThumbnailsWidget::ClearSelection() {
    {
        // Listeners are told first with nothing selected and then, if there is a current item,
        // again with only that item selected.
        QSignalBlocker const quiet(this);
        for (int row = 0; row < count(); ++row) item(row)->setSelected(false);
    }
    emit itemSelectionChanged();
    if (QListWidgetItem* const current = currentItem()) {
        {
            QSignalBlocker const quiet(this);
            current->setSelected(true);
        }
        emit itemSelectionChanged();
    }
}

QList<int> MultipleThumbnailsWidget::GetIDsOfSelectedItems() const {
    QList<int> ids;
    for (QListWidgetItem const* item : selectedItems()) ids.append(IdOf(item));
    return ids;
}

// ids receives all selected items, including those already marked, while dirtyList takes each item
// only once. A double entry would be handed out a second time, since TakeOneDirtyIndex removes
// just one.
void MultipleThumbnailsWidget::AddSelectedItemsToDirtyList(std::vector<int>& ids) {
    ids.clear();
    for (QListWidgetItem const* item : selectedItems()) {
        if (!dirtyList.contains(item)) dirtyList.append(item);
        ids.push_back(IdOf(item));
    }
}

void MultipleThumbnailsWidget::AddAllItemsToDirtyList() {
    // Clearing first keeps the entries unique and leaves them in row order.
    dirtyList.clear();
    for (int row = 0; row < count(); ++row) dirtyList.append(item(row));
}

int MultipleThumbnailsWidget::TakeOneDirtyIndex() {
    // rows runs parallel to dirtyList, so the position k chosen from it also names the entry to
    // take. The item stops being marked as soon as its id is returned, before anything has been
    // rendered.
    std::vector<int> rows;
    rows.reserve(dirtyList.size());
    for (QListWidgetItem const* item : dirtyList) rows.push_back(row(item));
    int const k = ThumbnailStrip::NearestDirtyEntry(currentRow(), rows);
    if (k < 0) return -1;
    return IdOf(dirtyList.takeAt(k));
}

// After a removal r stays in place, because the next item slides into that row. The row before the
// first removed one then becomes current: taking rows 2 and 3 out of five gives row 1, and taking
// row 0 gives the new row 0.
void MultipleThumbnailsWidget::filesRemoved(QList<int> ids) {
    int notedRow = -1;
    bool removedAny = false;
    for (int r = 0; r < count();) {
        QListWidgetItem* const item = this->item(r);
        if (!ids.contains(IdOf(item))) {
            ++r;
            continue;
        }
        if (!removedAny) notedRow = r - 1;
        removedAny = true;
        // The pointer leaves the list before the item is freed. takeItem gives up ownership, so
        // the item has to be deleted here.
        dirtyList.removeAll(item);
        delete takeItem(r);
    }
    // Removing the current item makes Qt choose another, which may already be this row; force
    // applies the selection all the same. On an empty list the call returns at once and the signal
    // below goes out instead.
    SetCurrentRow(std::max(0, notedRow), QItemSelectionModel::ClearAndSelect, true, true, true);
    if (count() == 0) emit CurrentItemChangedSignal(0, 0);
}

void MultipleThumbnailsWidget::ComputeBestFittingThumbnailArea(IntRect const& rect, double fx,
                                                               double fy, Vector2<int> const& size,
                                                               IntRect& out, double& scale) {
    ThumbnailStrip::BestFittingThumbnailArea(rect, fx, fy, size, out, scale);
}

int MultipleThumbnailsWidget::heightForWidth(int width) const {
    return ThumbnailStrip::HeightForWidth(width, aspect, orientation);
}

void MultipleThumbnailsWidget::ResizeIconAndGrid(QSize const& s) {
    // A view without area keeps the cells it had.
    if (s.width() <= 0 || s.height() <= 0) return;
    int captionHeight = 25;
    if (showCaptions && count() > 0) {
        QVariant const font = item(0)->data(Qt::FontRole);
        // Leaves room for two lines of text: a font 16 pixels high gives 32. The first item's font
        // stands for the whole strip.
        captionHeight = 2 * QFontMetrics(font.isValid() ? font.value<QFont>() : QFont()).height();
    }
    ThumbnailStrip::CellSizes const cells =
        ThumbnailStrip::IconAndGrid(s, orientation, showCaptions, captionHeight, spacing);
    setIconSize(cells.icon);
    setGridSize(cells.grid);
}
