// The thumbnail strip as a widget: items, icons, the dirty list, selection,
// stepping and the mouse on a shown strip, with a hand clock for the flicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ControlHarness.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::OutputPath;

// Runs a real thumbnail strip in a shown window and checks it through clicks, drags, keys, the
// wheel and direct calls. Build() and BuildLookStrip() make the two kinds of strip; the tests then
// read back rows, selection, scroll value and emitted signals. The strip measures drags with this
// clock, which follows the fixture's counter, so a test sets the speed of a flick by adding to the
// counter between mouse events. Scroll animations still run in real time and have to be waited
// for. Signals and the dirty list speak of ids, which in Build() are the row plus 10.
class HandClock : public ThumbnailStrip::FlickClock {
public:
    explicit HandClock(int* now) : now(now) {}
    void Restart() override { base = *now; }
    // Restarted at 1000 and read at 1010, it gives 10; without a change of the counter no time
    // passes.
    int Elapsed() const override { return *now - base; }

private:
    // Borrowed, not owned: the counter has to outlive the strip that holds this clock.
    int* now;
    int base = 0;
};

// An owning 8-bit RGB image of one colour.
std::shared_ptr<Image<unsigned char>> Solid(int width, int height, QColor colour) {
    auto image = std::make_shared<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false),
                                                        IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image->At(x, y);
            p[0] = colour.red();
            p[1] = colour.green();
            p[2] = colour.blue();
        }
    }
    return image;
}

// Only 16 x 16, smaller than the icons made in the tests, so the strip has to spread it over the
// whole pixmap.
std::shared_ptr<QImage> Texture(QColor colour) {
    auto texture = std::make_shared<QImage>(16, 16, QImage::Format_ARGB32);
    texture->fill(colour);
    return texture;
}

class StripTest : public ::testing::Test {
protected:
    // The batch strip's arguments, shown 600 x 120 with `items` items 10, 11, ...
    void Build(int items, bool wrap = false) {
        // May be called again within a test: the old strip is destroyed, and with it the
        // connections of spies made on it.
        strip = std::make_unique<MultipleThumbnailsWidget>(nullptr, 50, 0.0f, Qt::Horizontal, false,
                                                           0.0f, wrap);
        // The clock goes in before any mouse event, so no drag is timed by the strip's own clock.
        strip->SetFlickClock(std::make_unique<HandClock>(&now));
        strip->resize(600, 120);
        auto const photo = Solid(90, 68, Qt::darkGreen);
        for (int k = 0; k < items; ++k) {
            // Ids start at 10 so that a row number taken for an id shows up as a wrong value.
            strip->AddThumbnailItem(10 + k, *photo, QStringLiteral("photo%1.jpg").arg(k), {});
        }
        strip->show();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        // Each test starts with row 0 current and alone selected. On an empty strip the call
        // selects nothing.
        strip->SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, false, false, false);
        ASSERT_EQ(SelectedRows(), (items ? QList<int>{0} : QList<int>{}));
    }

    // A look strip as the main working window makes them: captions, a height
    // for width, wrapping steps and the current item centred, 370 x 282.
    void BuildLookStrip(int items) {
        strip = std::make_unique<MultipleThumbnailsWidget>(nullptr, 50, 0.0f, Qt::Horizontal, true,
                                                           1.2f, true);
        // Mode 5 brings single selection and scrolling by item, where the batch strip has extended
        // selection and scrolls by pixel.
        strip->SetSelectionMode(5);
        strip->resize(370, 282);
        auto const photo = Solid(90, 68, Qt::darkCyan);
        for (int k = 0; k < items; ++k) {
            strip->AddThumbnailItem(k, *photo, QStringLiteral("Look %1").arg(k), {});
        }
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }

    // True whenever no animation runs, so also before one has been started; ask only after the
    // call that scrolls.
    bool Scrolled() const {
        return strip->ScrollAnimation().state() == QAbstractAnimation::Stopped;
    }

    // The horizontal distance of the row's centre from the view's centre.
    int OffCentre(int row) const {
        // Positive when the row lies to the right of the middle, and 0 when it is exactly centred.
        return CentreOfRow(row).x() - strip->viewport()->rect().center().x();
    }

    // An item view takes its mouse events on the viewport, and the item rectangles are in its
    // coordinates too.
    QWidget* Viewport() const { return strip->viewport(); }
    // The point moves with the scrolling, so it lies outside the viewport for a row that is not in
    // view.
    QPoint CentreOfRow(int row) const { return strip->visualItemRect(strip->item(row)).center(); }
    int Value() const { return strip->StripScrollBar()->value(); }

    // Works only for rows in view. At 600 x 120 the square cells are at most 120 wide, so the five
    // rows of the click test fit.
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, CentreOfRow(row));
    }

    // The rows come in ascending order, whatever the order of selecting, so lists can be compared
    // directly.
    QList<int> SelectedRows() const {
        QList<int> rows;
        for (int r = 0; r < strip->count(); ++r) {
            if (strip->item(r)->isSelected()) rows.append(r);
        }
        return rows;
    }

    // Declared before the strip, so it is destroyed after the strip whose clock points at it.
    int now = 0;
    std::unique_ptr<MultipleThumbnailsWidget> strip;
};

TEST_F(StripTest, BatchStripIsBuiltForItsRole) {
    Build(0);
    EXPECT_GE(strip->GetMaximumItemSize(), 100);
    EXPECT_EQ(strip->StripScrollBar(), strip->horizontalScrollBar());
    // The bar's range is far wider than the content, which lets a drag go below 0. The limits of
    // the content itself are RangeMinimum() and RangeMaximum().
    EXPECT_EQ(strip->StripScrollBar()->minimum(), -10000);
    EXPECT_EQ(strip->StripScrollBar()->maximum(), 10000);
    EXPECT_EQ(strip->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(strip->SelectionMode(), 3);
    EXPECT_EQ(strip->viewMode(), QListView::IconMode);
    EXPECT_FALSE(strip->isWrapping());
    EXPECT_EQ(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(strip->styleSheet().startsWith(QStringLiteral("QListView::item {border: 0px")));
    // Cells are as high as the view inside the frame.
    int const b = strip->viewport()->height();
    EXPECT_EQ(strip->iconSize(), QSize(b, b));
    EXPECT_EQ(strip->gridSize(), QSize(b, b));
    // Without a ratio there is no height to offer, so the answer is -1 although the size policy
    // carries the flag.
    EXPECT_EQ(strip->heightForWidth(600), -1);
    EXPECT_TRUE(strip->sizePolicy().hasHeightForWidth());

    // The mode sets the scrolling along with the selection, and going back to 3 has to restore
    // both.
    strip->SetSelectionMode(5);
    EXPECT_EQ(strip->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(strip->horizontalScrollMode(), QAbstractItemView::ScrollPerItem);
    strip->SetSelectionMode(3);
    EXPECT_EQ(strip->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
}

TEST_F(StripTest, CaptionsTakeTwoLinesOfTheItemsFont) {
    MultipleThumbnailsWidget captioned(nullptr, 50, 0.0f, Qt::Horizontal, true, 1.2f, true);
    auto const photo = Solid(20, 20, Qt::red);
    captioned.AddThumbnailItem(1, *photo, QStringLiteral("Name"), QStringLiteral("Tip"));
    QFont font;
    font.setPixelSize(13);
    // The font is set on the item alone, so the caption's height must be measured from it and not
    // from the strip's font.
    captioned.item(0)->setData(Qt::FontRole, font);
    captioned.resize(400, 120);
    captioned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&captioned));
    int const b = captioned.viewport()->height();
    int const t = 2 * QFontMetrics(font).height();
    // The two lines are taken from the icon, not from the cell's height: with b = 100 and lines of
    // 16 pixels, t is 32, the icon 68 x 68 and the cell 68 x 100.
    EXPECT_EQ(captioned.iconSize(), QSize(b - t, b - t));
    EXPECT_EQ(captioned.gridSize(), QSize(b - t, b));
    EXPECT_EQ(captioned.item(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(captioned.item(0)->toolTip(), QStringLiteral("Tip"));
    // The width divided by the ratio given above: 600 / 1.2 = 500.
    EXPECT_EQ(captioned.heightForWidth(600), 500);
}

TEST_F(StripTest, MaximumItemSizeGrowsAheadOfTheIcons) {
    // A child starts small, so its pixmaps start at twice the minimum size.
    QWidget window;
    // The window owns this strip. The local name hides the fixture's strip, which stays null in
    // this test.
    auto* strip =
        new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
    MultipleThumbnailsWidget& grown = *strip;
    ASSERT_EQ(grown.GetMaximumItemSize(), 100);
    auto const photo = Solid(20, 20, Qt::red);
    grown.AddThumbnailItem(1, *photo, QStringLiteral("a.jpg"), {});
    // No tip was given and the strip shows no captions, so the name serves as the tool tip.
    EXPECT_EQ(grown.item(0)->toolTip(), QStringLiteral("a.jpg"));
    EXPECT_TRUE(grown.item(0)->text().isEmpty());
    // The frame takes its width at the top and at the bottom; adding both makes the viewport
    // exactly 100 high.
    int const frame = 2 * grown.frameWidth();
    grown.resize(300, 100 + frame);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(grown.GetMaximumItemSize(), 100);
    QSignalSpy grew(&grown, &MultipleThumbnailsWidget::MaximumItemSizeChanged);
    // One pixel over the limit of 100 raises it to 121, not 101. The next pixels of growth then
    // need no new pixmaps.
    grown.resize(300, 101 + frame);
    ASSERT_EQ(grew.count(), 1);
    EXPECT_EQ(grew.at(0).at(0).toInt(), 121);
    EXPECT_EQ(grown.GetMaximumItemSize(), 121);
    EXPECT_EQ(grown.item(0)->icon().availableSizes().value(0), QSize(121, 121));
    // Shrinking keeps the larger size and emits nothing, so resizing to and fro does not remake
    // the icons each time.
    grown.resize(300, 100 + frame);
    EXPECT_EQ(grew.count(), 1);
    EXPECT_EQ(grown.GetMaximumItemSize(), 121);
}

TEST_F(StripTest, IconCentresThePhotoOnEachTexture) {
    Build(0);
    strip->UpdateThumbnailBaseTexture(Texture(Qt::gray), Texture(Qt::yellow));
    auto const photo = Solid(90, 68, Qt::blue);
    auto const icon = strip->GenerateThumbnailIcon(*photo, Vector2<int>(100, 100));
    ASSERT_TRUE(icon);
    QImage const normal = icon->pixmap(QSize(100, 100), QIcon::Normal).toImage();
    QImage const selected = icon->pixmap(QSize(100, 100), QIcon::Selected).toImage();
    ASSERT_EQ(normal.size(), QSize(100, 100));
    // The 90 x 68 photo leaves (100 - 90) / 2 = 5 pixels at the sides and (100 - 68) / 2 = 16
    // above and below. It covers columns 5 to 94 and rows 16 to 83; the points tested lie on its
    // corners and just outside.
    EXPECT_EQ(normal.pixelColor(5, 16), QColor(Qt::blue));
    EXPECT_EQ(normal.pixelColor(94, 83), QColor(Qt::blue));
    EXPECT_EQ(normal.pixelColor(4, 16), QColor(Qt::gray));
    EXPECT_EQ(normal.pixelColor(95, 84), QColor(Qt::gray));
    EXPECT_EQ(selected.pixelColor(5, 15), QColor(Qt::yellow));
    EXPECT_EQ(selected.pixelColor(50, 50), QColor(Qt::blue));

    // A null selected texture replaces only the normal one.
    strip->UpdateThumbnailBaseTexture(Texture(Qt::red), nullptr);
    auto const later = strip->GenerateThumbnailIcon(*photo, Vector2<int>(100, 100));
    EXPECT_EQ(later->pixmap(QSize(100, 100), QIcon::Normal).toImage().pixelColor(0, 0),
              QColor(Qt::red));
    EXPECT_EQ(later->pixmap(QSize(100, 100), QIcon::Selected).toImage().pixelColor(0, 0),
              QColor(Qt::yellow));
    // Icons made before keep their textures.
    EXPECT_EQ(normal.pixelColor(0, 0), QColor(Qt::gray));
}

TEST_F(StripTest, AnIconThatCannotBeMadeIsReportedOnce) {
    Build(2);
    int reports = 0;
    // The report is caught here, so the failure can be counted and its text compared.
    strip->SetOutOfMemoryReport([&](QString const& text) {
        ++reports;
        EXPECT_EQ(text, QStringLiteral(
                            "The filter ran out of available memory while rendering the preview "
                            "image."));
    });
    auto const photo = Solid(8, 8, Qt::blue);
    // At four bytes a pixel, one row would take 2400000000 bytes, more than a 32-bit int can hold,
    // so Qt cannot make the picture.
    EXPECT_FALSE(strip->GenerateThumbnailIcon(*photo, Vector2<int>(600000000, 8)));
    // The second try fails in the same way and returns null again, but the strip has already
    // reported and stays silent.
    EXPECT_FALSE(strip->GenerateThumbnailIcon(*photo, Vector2<int>(600000000, 8)));
    EXPECT_EQ(reports, 1);
}

TEST_F(StripTest, NewPicturesForItemsById) {
    Build(3);
    QImage const before = strip->item(1)->icon().pixmap(QSize(50, 50)).toImage();
    auto const photo = Solid(40, 40, Qt::magenta);
    // Id 11 belongs to row 1, as ids start at 10.
    strip->UpdateThumbnailImage(11, *photo, true);
    EXPECT_NE(strip->item(1)->icon().pixmap(QSize(50, 50)).toImage(), before);
    EXPECT_EQ(strip->iconSize().height(), strip->viewport()->height());
    // An unknown id changes nothing.
    QImage const third = strip->item(2)->icon().pixmap(QSize(50, 50)).toImage();
    strip->UpdateThumbnailImage(99, *photo, true);
    EXPECT_EQ(strip->item(2)->icon().pixmap(QSize(50, 50)).toImage(), third);
}

TEST_F(StripTest, DirtyItemsAreHandedOutNearestToTheCurrentOne) {
    Build(10);
    // New items are dirty from the start, since their pictures have not been rendered yet.
    EXPECT_EQ(strip->DirtyCount(), 10);
    // Empties the list; a negative result means that nothing is left, so ids must not be negative.
    while (strip->TakeOneDirtyIndex() >= 0) {
    }
    // Mark rows 9, 3, 7, 4, 6 in that order, each alone selected.
    for (int row : {9, 3, 7, 4, 6}) {
        // ClearAndSelect leaves just this row selected, so each call below marks a single item.
        strip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, false, false, false);
        std::vector<int> ids;
        strip->AddSelectedItemsToDirtyList(ids);
        EXPECT_EQ(ids, std::vector<int>{10 + row});
    }
    // Marking a marked item again changes nothing.
    std::vector<int> ids{99};
    // Row 6 is still selected and already marked, so the count stays at 5.
    strip->AddSelectedItemsToDirtyList(ids);
    EXPECT_EQ(strip->DirtyCount(), 5);
    strip->SetCurrentRow(5, QItemSelectionModel::ClearAndSelect, false, false, false);
    std::vector<int> order;
    for (int id = strip->TakeOneDirtyIndex(); id >= 0; id = strip->TakeOneDirtyIndex()) {
        order.push_back(id - 10);
    }
    // Seen from row 5, rows 4 and 6 are one step away, 3 and 7 two, and 9 four. In both ties the
    // lower row comes first, and it was also marked first.
    EXPECT_EQ(order, (std::vector<int>{4, 6, 3, 7, 9}));

    strip->AddAllItemsToDirtyList();
    EXPECT_EQ(strip->DirtyCount(), 10);
    // The current item is at distance 0 and comes first: row 5, id 15.
    EXPECT_EQ(strip->TakeOneDirtyIndex(), 15);
}

TEST_F(StripTest, RemovingItems) {
    Build(5);
    strip->SetCurrentRow(4, QItemSelectionModel::ClearAndSelect, false, false, false);
    QSignalSpy changed(strip.get(), &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    // Id 77 does not exist and is passed over.
    strip->filesRemoved({12, 13, 77});
    QList<int> left;
    for (int r = 0; r < strip->count(); ++r)
        left.append(strip->item(r)->data(Qt::UserRole).toInt());
    EXPECT_EQ(left, (QList<int>{10, 11, 14}));
    // Item 14 is still there, yet the current item moves to 11, the one before the gap. The signal
    // carries the old id, then the new one.
    EXPECT_EQ(strip->currentRow(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{14, 11}));
    // Removed items leave the dirty list too: five minus two. An id left behind would later be
    // handed out without an item.
    EXPECT_EQ(strip->DirtyCount(), 3);

    changed.clear();
    strip->filesRemoved({10, 11, 14});
    EXPECT_EQ(strip->count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // With no item left there is no id to report, and both places hold 0.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{0, 0}));
    EXPECT_EQ(strip->TakeOneDirtyIndex(), -1);
    // An empty strip steps nowhere.
    strip->GotoNextImage();
    strip->GotoPreviousImage();
    // Asking for row 0 of an empty strip is allowed, even with the three switches on, and emits
    // nothing.
    strip->SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, true, true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StripTest, SelectingAllAndClearingKeepTheCurrentItem) {
    Build(4);
    strip->SetCurrentRow(2, QItemSelectionModel::ClearAndSelect, false, false, false);
    QSignalSpy selection(strip.get(), &QListWidget::itemSelectionChanged);
    // Four rows change, but listeners hear of it once; a signal per row would repeat their work.
    strip->SetSelectedStateForAllThumbnails(true);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(strip->GetIDsOfSelectedItems().size(), 4);
    strip->ClearSelection();
    // The spy is not cleared, so clearing the selection added two signals to the one before.
    EXPECT_EQ(selection.count(), 3);
    // The current item stays selected, so the selection does not become empty here.
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    EXPECT_EQ(strip->GetIDsOfSelectedItems(), QList<int>{12});
}

TEST_F(StripTest, ClicksChooseAndExtendTheSelection) {
    Build(5);
    QSignalSpy changed(strip.get(), &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    QSignalSpy selection(strip.get(), &QListWidget::itemSelectionChanged);

    // On the only selected item, which is current: nothing.
    Click(0);
    EXPECT_EQ(changed.count(), 0);

    Click(2);
    ASSERT_EQ(changed.count(), 1);
    // The old id comes first: from row 0, id 10, to row 2, id 12.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{10, 12}));
    EXPECT_EQ(SelectedRows(), QList<int>{2});

    selection.clear();
    // Shift selects from the current row 2 to the clicked row 4 and leaves row 2 current, so a
    // further Shift click would start there again.
    Click(4, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(strip->currentRow(), 2);
    EXPECT_EQ(selection.count(), 1);

    // Control toggles one row: row 0 joins the selection, and row 3 leaves it with the next click.
    Click(0, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 3, 4}));
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 4}));
    // Control on the current item changes nothing.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 4}));
    Click(1, Qt::AltModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 4}));
    // Still the one signal from the plain click on row 2: none of the clicks with a modifier
    // changed the current item.
    EXPECT_EQ(changed.count(), 1);

    // On the current item while others are selected: it alone, reported with its id twice.
    Click(2);
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1), (QList<QVariant>{12, 12}));
}

TEST_F(StripTest, ArrowKeysStepWithAndWithoutWrapping) {
    Build(3);
    // At the first row without wrapping, the key has no effect.
    QTest::keyClick(strip.get(), Qt::Key_Left);
    EXPECT_EQ(strip->currentRow(), 0);
    QTest::keyClick(strip.get(), Qt::Key_Right);
    QTest::keyClick(strip.get(), Qt::Key_Down);
    EXPECT_EQ(strip->currentRow(), 2);
    QTest::keyClick(strip.get(), Qt::Key_Right);
    EXPECT_EQ(strip->currentRow(), 2);
    QTest::keyClick(strip.get(), Qt::Key_Up);
    EXPECT_EQ(strip->currentRow(), 1);
    // Stepping also selects the new row alone.
    EXPECT_EQ(SelectedRows(), QList<int>{1});

    Build(3, true);
    // Made after the second Build(), since that call replaced the strip.
    QSignalSpy changed(strip.get(), &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    strip->GotoPreviousImage();
    EXPECT_EQ(strip->currentRow(), 2);
    strip->GotoNextImage();
    EXPECT_EQ(strip->currentRow(), 0);
    ASSERT_EQ(changed.count(), 2);
    // Backwards from row 0 wraps to the last row, so the ids go from 10 to 12.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{10, 12}));
}

TEST_F(StripTest, DraggingPastTheStartIsDampedAndSpringsBack) {
    Build(30);
    ASSERT_EQ(strip->RangeMinimum(), 0);
    // There must be content far beyond the view, or the strip would have little to scroll.
    ASSERT_GT(strip->RangeMaximum(), 2000);
    ASSERT_EQ(Value(), 0);
    int const y = 60;
    now = 1000;
    dialog_test::Press(Viewport(), {200, y});
    now += 10;
    // Ten pixels from the press still count as a click; the eleventh starts the drag.
    dialog_test::Move(Viewport(), {210, y});
    EXPECT_EQ(Value(), 0);
    now += 10;
    dialog_test::Move(Viewport(), {211, y});
    // Past the start the content follows at a third of the distance, measured from the press and
    // with the fraction dropped: 11 pixels give -3, and 90 pixels give -30.
    EXPECT_EQ(Value(), -3);
    now += 10;
    dialog_test::Move(Viewport(), {290, y});
    EXPECT_EQ(Value(), -30);
    // The mouse rests for 101 ms before the release, against 5 ms in the flick test, and the strip
    // goes back to its start.
    now += 101;
    dialog_test::Release(Viewport(), {290, y});
    QPropertyAnimation const& animation = strip->ScrollAnimation();
    EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation.startValue().toInt(), -30);
    EXPECT_EQ(animation.endValue().toInt(), 0);
    EXPECT_EQ(animation.duration(), 250);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::OutBack);
    // The animation runs in real time, so the value is polled until it arrives.
    QTRY_COMPARE(Value(), 0);
    // A drag selects nothing.
    EXPECT_EQ(SelectedRows(), QList<int>{0});
}

TEST_F(StripTest, AFlickCarriesTheContentOn) {
    Build(30);
    int const y = 60;
    now = 500;
    dialog_test::Press(Viewport(), {100, y});
    now += 20;
    dialog_test::Move(Viewport(), {140, y});
    now += 20;
    dialog_test::Move(Viewport(), {180, y});
    // Put far from both ends while the button is down, so the flick's target is not cut off at a
    // limit.
    strip->StripScrollBar()->setValue(1000);
    now += 5;
    dialog_test::Release(Viewport(), {180, y});
    QPropertyAnimation const& animation = strip->ScrollAnimation();
    EXPECT_EQ(animation.startValue().toInt(), 1000);
    // The mouse moved to the right, so the content runs on to the right and the value falls, here
    // by 250.
    EXPECT_EQ(animation.endValue().toInt(), 750);
    EXPECT_EQ(animation.duration(), 500);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::OutCubic);
    QTRY_COMPARE(Value(), 750);

    // A new press stops a running animation where it is.
    now += 1000;
    dialog_test::Press(Viewport(), {180, y});
    dialog_test::Move(Viewport(), {130, y});
    dialog_test::Release(Viewport(), {130, y});
    // Pressing again right after a release has to leave the animation stopped, or it would pull
    // against the new drag.
    dialog_test::Press(Viewport(), {180, y});
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    dialog_test::Release(Viewport(), {180, y});
}

TEST_F(StripTest, AnItemNearTheEdgeIsCentred) {
    Build(30);
    int const cell = strip->gridSize().width();
    // Row 4 lies at the right edge of a 600-pixel view: centred.
    strip->SetCurrentRow(4, QItemSelectionModel::ClearAndSelect, false, false, false);
    QRect const r = strip->visualItemRect(strip->item(4));
    // Half a cell of tolerance: the test asks for the middle of the view, not for the exact pixel.
    EXPECT_NEAR(r.center().x(), strip->viewport()->width() / 2, cell / 2);
    int const centred = Value();
    // Row 3 lies well inside the view now: nothing moves.
    strip->SetCurrentRow(3, QItemSelectionModel::ClearAndSelect, false, false, false);
    EXPECT_EQ(Value(), centred);
    // The last row can be centred only as far as the range allows.
    strip->SetCurrentRow(29, QItemSelectionModel::ClearAndSelect, false, false, false);
    // Centring the last row would need a value beyond the range, so the strip stops at its end.
    EXPECT_EQ(Value(), strip->RangeMaximum());
}

// A strip whose current item goes away shows its first items from its start,
// with no item centred as if chosen, also after a resize.
TEST_F(StripTest, WithoutACurrentItemTheStripShowsFromItsStart) {
    BuildLookStrip(14);
    strip->SetCurrentRow(12, QItemSelectionModel::ClearAndSelect, false, false, false);
    // Row 12 is centred exactly, so the strip is well away from its start before the current item
    // goes.
    ASSERT_EQ(OffCentre(12), 0);
    // Row -1 stands for no current item.
    strip->SetCurrentRow(-1, QItemSelectionModel::ClearAndSelect, false, true, false);
    EXPECT_EQ(strip->currentRow(), -1);
    EXPECT_TRUE(strip->selectedItems().isEmpty());
    // The way back may be animated, and positions read during the animation would be those of a
    // moving strip.
    ASSERT_TRUE(velmo::test::WaitUntil([this] { return Scrolled(); }));
    EXPECT_EQ(strip->visualItemRect(strip->item(0)).left(), 0);
    // Tells the two resting places apart: at the start of the strip, row 0 touches the left edge
    // instead of standing in the middle.
    EXPECT_NE(OffCentre(0), 0);
    // The new size changes the cells, and the strip has to find its start again after the layout.
    strip->resize(330, 252);
    QApplication::processEvents();
    EXPECT_EQ(strip->visualItemRect(strip->item(0)).left(), 0);
    // Items put in again after the strip was emptied show from the start too.
    strip->SetCurrentRow(9, QItemSelectionModel::ClearAndSelect, false, false, false);
    strip->clear();
    strip->AddAllItemsToDirtyList();
    auto const photo = Solid(90, 68, Qt::darkCyan);
    for (int k = 0; k < 14; ++k) strip->AddThumbnailItem(k, *photo, QStringLiteral("Again"), {});
    // The layout of the new items is done with the pending events, so the rectangle is valid only
    // after them.
    QApplication::processEvents();
    EXPECT_EQ(strip->visualItemRect(strip->item(0)).left(), 0);
}

// The wheel scrolls no further than a drag comes to rest: in a look strip
// with the first or the last item centred, in the batch strip at its ends.
TEST_F(StripTest, TheWheelStopsAtTheFirstAndTheLastItem) {
    BuildLookStrip(14);
    // Centres a row and returns the bar's value there; for the first and last row these are the
    // limits for the wheel.
    auto const snapped = [this](int row) {
        strip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, false, false, false);
        return Value();
    };
    int const first = snapped(0);
    int const last = snapped(13);
    // Starts from the middle, so the wheel has a way to go in both directions.
    snapped(6);
    for (int notch = 0; notch < 40; ++notch) {
        dialog_test::Wheel(Viewport(), -120);
        // Checked at every notch, since going past the end and springing back would not show in
        // the final value.
        ASSERT_LE(Value(), last) << notch;
    }
    EXPECT_EQ(Value(), last);
    EXPECT_EQ(OffCentre(13), 0);
    // The wheel only scrolls; row 6 stays current although it is no longer in the middle.
    EXPECT_EQ(strip->currentRow(), 6);
    for (int notch = 0; notch < 40; ++notch) {
        dialog_test::Wheel(Viewport(), 120);
        ASSERT_GE(Value(), first) << notch;
    }
    EXPECT_EQ(Value(), first);
    EXPECT_EQ(OffCentre(0), 0);
    strip->grab().save(OutputPath(QStringLiteral("look_strip_wheeled_to_start.png")));

    Build(30);
    for (int notch = 0; notch < 60; ++notch) dialog_test::Wheel(Viewport(), -120);
    // The batch strip does not centre its end items, so its limits are those of the content:
    // RangeMaximum() and 0.
    EXPECT_EQ(Value(), strip->RangeMaximum());
    for (int notch = 0; notch < 60; ++notch) dialog_test::Wheel(Viewport(), 120);
    EXPECT_EQ(Value(), 0);
}

TEST_F(StripTest, PictureOfTheStrip) {
    Build(0);
    strip->resize(560, 130);
    QColor const colours[] = {QColor(200, 80, 60), QColor(60, 140, 90), QColor(70, 90, 180),
                              QColor(220, 180, 60)};
    // Sized as the batch renders them: 0.9 of the pixmap's side at most.
    int const side = strip->GetMaximumItemSize() * 9 / 10;
    for (int k = 0; k < 4; ++k) {
        // One upright picture among wide ones: with a side of 108 it is 81 x 108, and the others
        // are 108 x 81.
        bool const portrait = k == 2;
        auto const photo =
            Solid(portrait ? side * 3 / 4 : side, portrait ? side : side * 3 / 4, colours[k]);
        strip->AddThumbnailItem(k, *photo, QStringLiteral("photo%1.jpg").arg(k), {});
    }
    strip->SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, false, false, false);
    // Selects a second item without making it current, so the picture shows both states.
    strip->item(3)->setSelected(true);
    // The last item has an empty rectangle until it is laid out; a picture taken earlier could
    // lack it.
    ASSERT_TRUE(
        velmo::test::WaitUntil([&] { return !strip->visualItemRect(strip->item(3)).isEmpty(); }));
    QString const path = OutputPath(QStringLiteral("thumbnail_strip.png"));
    ASSERT_TRUE(strip->grab().save(path));
}

}  // namespace
