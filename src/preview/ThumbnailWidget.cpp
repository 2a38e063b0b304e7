/*
 * Shows a small picture of the whole photo with a red frame around the part seen in the preview,
 * and turns presses and drags into viewRecentered. NewImage has BuildPicture read the reduced
 * photo into canvas, which canvasPicture wraps for painting; a first paint without a picture
 * triggers this itself. photoRectangle records where the photo lies in the canvas, and both the
 * mapping of the frame and that of the mouse are derived from it. layerArea, stored by the same
 * build, gives the scale for setCurrentRectangle.
 */
#include "preview/ThumbnailWidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <new>

#include "framework/IHostAdapter.h"
#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"
#include "imaging/ImageCompositing.h"
#include "imaging/RenderException.h"
#include "imaging/TaskResult.h"
#include "preview/OnlyOnce.h"
#include "preview/PreviewErrorException.h"

namespace {

// Photos that fit are shown at their size; the frame around the picture is gray.
constexpr unsigned char kCanvasGray = 192;

// Goes row by row, touching only the pixels inside the bounds, and sets all bytes of a pixel
// alike, alpha included.
void FillBytes(Image<unsigned char>& image, unsigned char value) {
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        std::memset(image.At(b.left, y), value,
                    static_cast<std::size_t>(b.Width()) * image.pixelStep);
    }
}

// The photo laid over opaque white, without alpha.
std::shared_ptr<Image<unsigned char>> OverWhite(Image<unsigned char> const& photo) {
    PixelOrganization const opaque(photo.organization.colorSpace, photo.organization.colorChannels,
                                   false);
    Image<unsigned char> white(opaque, photo.Bounds());
    FillBytes(white, 255);
    auto result = std::make_shared<Image<unsigned char>>(opaque, photo.Bounds());
    ZkImageUtils::CompositeFramebuffer(photo.Bounds(), photo, white, *result);
    return result;
}

// RGB channel by channel, gray into all three; other colour spaces are left out.
void CopyIntoCanvas(Image<unsigned char> const& photo, Image<unsigned char>& canvas) {
    PixelOrganization const& layout = photo.organization;
    bool const rgb = layout.colorSpace == kColorSpaceRGB && layout.colorChannels >= 3;
    bool const gray = layout.colorSpace == kColorSpaceGray && layout.colorChannels == 1;
    if (!rgb && !gray) return;
    // Limits the copy to pixels both images have, since At is called with the same coordinates on
    // each.
    IntRect const area = photo.Bounds().Intersection(canvas.Bounds());
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            unsigned char const* in = photo.At(x, y);
            unsigned char* out = canvas.At(x, y);
            for (int k = 0; k < 3; ++k) out[k] = in[layout.ColorIndex(rgb ? k : 0)];
        }
    }
}

// Over the navigator's window, which need not hold the focus.
void ShowFailure(QWidget* navigator, QString const& message) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    AskPlain(navigator, QMessageBox::Critical,
             identity ? identity->GetProductName() : QApplication::applicationDisplayName(),
             message);
}

}  // namespace

ThumbnailWidget::ThumbnailWidget(IHostAdapter* host) : QFrame(nullptr), host(host) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setFixedSize(100, 100);
}

// canvasPicture points into canvas's memory, so it goes first.
ThumbnailWidget::~ThumbnailWidget() {
    canvasPicture.reset();
    canvas.reset();
}

void ThumbnailWidget::NewImage() {
    // Without a host or a file, the previous picture and rectangles stay as they are.
    if (!host || host->NumberOfFiles() == 0) return;
    // Set before the build, so a failed read is not repeated with every paint; the next call of
    // NewImage tries again.
    hasPicture = true;
    canvasPicture.reset();
    canvas.reset();
    QString failure;
    // No exception may leave here, since paintEvent calls this and Qt's event handling does not
    // expect one. After a failure canvasPicture is still null, because BuildPicture assigns it
    // last, and paintEvent then draws nothing.
    try {
        BuildPicture();
    } catch (std::bad_alloc const&) {
        failure = PreviewErrorException(kZkOutOfMemory).message;
    } catch (RenderAbortException const&) {
        // A cancelled read: the picture stays empty until the next photo.
    } catch (...) {
        failure = PreviewErrorException(kZkFailed).message;
    }
    if (!failure.isEmpty()) {
        // Reported after the current event: this may run inside a paint.
        QTimer::singleShot(0, this, [this, failure] { ShowFailure(this, failure); });
    }
    update();
}

void ThumbnailWidget::BuildPicture() {
    QRect const contents = contentsRect();
    // The canvas is one pixel smaller than the contents each way; paintEvent stretches it to fill
    // them.
    IntRect const target(0, 0, contents.width() - 1, contents.height() - 1);
    int const tw = target.Width();
    int const th = target.Height();
    layerArea = host->GetLayerArea();
    int const lw = layerArea.Width();
    int const lh = layerArea.Height();

    auto fresh =
        std::make_shared<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false), target);
    PixelOrganization const layout = host->GetInputOrganization(nullptr);
    FillBytes(*fresh, kCanvasGray);

    IntRect photoArea(0, 0, lw, lh);
    Vector2<int> readSize(lw, lh);
    if (lw > tw || lh > th) {
        // The tighter side sets the scale: 6000 by 4000 on a canvas of 96 by 96 gives s = 62.5 and
        // a picture of 96 by 64. The lower limit of 2 keeps a very long photo visible: 6000 by 50
        // would come out 0 high.
        double const s = std::max(double(lw) / tw, double(lh) / th);
        int const w = std::max(2, std::min(tw, static_cast<int>(lw / s)));
        int const h = std::max(2, std::min(th, static_cast<int>(lh / s)));
        photoArea = IntRect(0, 0, w, h);
        readSize = Vector2<int>(w, h);
    }
    if (!photoArea.IsEmpty()) {
        auto scaled = std::make_shared<Image<unsigned char>>(layout, photoArea);
        ThrowIfFailed(
            host->ReadScaledInputPixels(*scaled, readSize, IHostAdapter::kHostInterpolateQuality));
        // Moved to the middle only after the read, which needs the picture at the origin to match
        // readSize. In the 96 by 64 case the top goes to (96 - 64) / 2 = 16.
        scaled->buffer.bounds.Offset(
            Vector2<int>((tw - photoArea.Width()) / 2, (th - photoArea.Height()) / 2));
        IntRect const& placed = scaled->Bounds();
        // QRect counts both corners as inside, so bounds from 0 to 96 give a width of 97.
        // currentRectangle and Recentre use right + 1 - left to agree with it.
        photoRectangle =
            QRect(QPoint(placed.left, placed.top), QPoint(placed.right, placed.bottom));
        currentRectangle = QRectF(placed.left, placed.top, placed.right + 1 - placed.left,
                                  placed.bottom + 1 - placed.top);
        // The temporary from OverWhite lives until the end of this statement, long enough for the
        // copy.
        CopyIntoCanvas(layout.hasAlpha ? *OverWhite(*scaled) : *scaled, *fresh);
    } else {
        // The host reports no photo area: a gray picture without a frame.
        photoRectangle = QRect();
        currentRectangle = QRectF(0, 0, 0, 0);
    }

    canvas = fresh;
    // QImage does not copy the pixels, so canvas must be kept for as long as canvasPicture is in
    // use.
    canvasPicture = std::make_shared<QImage>(reinterpret_cast<uchar*>(canvas->Data()), tw, th,
                                             canvas->buffer.rowBytes, QImage::Format_RGB888);
}

void ThumbnailWidget::setCurrentRectangle(QRectF Footprint) {
    // Keeps the divisions below from a zero layer size, as before the first build.
    if (layerArea.Width() <= 0 || layerArea.Height() <= 0) return;
    // Scales from layer pixels to the picture: with 97 columns for a layer 970 wide, a footprint
    // 300 wide becomes 30.
    double const sx = double(photoRectangle.width()) / layerArea.Width();
    double const sy = double(photoRectangle.height()) / layerArea.Height();
    double w = sx * Footprint.width();
    double h = sy * Footprint.height();
    // Written as a negation so that NaN is caught as well; a footprint without area shrinks to a
    // point.
    if (!(w > 0) || !(h > 0)) w = h = 0;
    QPointF const origin(contentsRect().left() + photoRectangle.left(),
                         contentsRect().top() + photoRectangle.top());
    QRectF const mapped(origin.x() + sx * Footprint.x(), origin.y() + sy * Footprint.y(), w, h);
    // QRectF compares fuzzily.
    if (mapped == currentRectangle) return;
    currentRectangle = mapped;
    update();
}

void ThumbnailWidget::paintEvent(QPaintEvent* e) {
    OnlyOnce const guard;
    // A paint arriving inside another guarded call only asks for a later one.
    if (!guard.IsFirst()) {
        update();
        return;
    }
    if (!hasPicture) {
        NewImage();
        update();
        return;
    }
    if (!canvasPicture) return;

    QPainter painter(this);
    QRect const contents = contentsRect();
    painter.drawImage(contents, *canvasPicture);
    painter.setPen(QPen(QColor(255, 74, 74), 2));
    // The pen is 2 pixels wide, so its lines stay a pixel inside the contents.
    QRect const inner = contents.adjusted(1, 1, -1, -1);
    auto const clampX = [&](qreal v) { return std::clamp<qreal>(v, inner.left(), inner.right()); };
    auto const clampY = [&](qreal v) { return std::clamp<qreal>(v, inner.top(), inner.bottom()); };
    QRectF clamped;
    // Each corner is clamped by itself, so a footprint reaching beyond the picture still gets a
    // closed frame along the edge.
    clamped.setCoords(clampX(currentRectangle.left()), clampY(currentRectangle.top()),
                      clampX(currentRectangle.right()), clampY(currentRectangle.bottom()));
    if (!contents.contains(clamped.toAlignedRect())) return;
    painter.drawLine(clamped.topLeft(), clamped.topRight());
    painter.drawLine(clamped.topRight(), clamped.bottomRight());
    painter.drawLine(clamped.bottomRight(), clamped.bottomLeft());
    painter.drawLine(clamped.bottomLeft(), clamped.topLeft());
    // Ended by hand because QFrame::paintEvent opens its own painter, and a widget takes only one
    // at a time.
    painter.end();
    QFrame::paintEvent(e);
}

void ThumbnailWidget::Recentre(QMouseEvent* e) {
    // Tests the held buttons rather than the one that changed, which works for presses and moves
    // alike.
    if (!(e->buttons() & Qt::LeftButton)) return;
    e->accept();
    QRect const& photo = photoRectangle;
    if (photo.width() <= 0 || photo.height() <= 0) return;
    int const cx = (photo.left() + photo.right()) / 2;
    int const cy = (photo.top() + photo.bottom()) / 2;
    QPointF const at = e->position();
    // Measures from the photo's middle: with left 0 and right 96, x 48 gives 0.5 and x 72 gives 24
    // / 97 + 0.5, about 0.75. Positions beside the photo are clamped to its edge below.
    double const rx = (at.x() - cx) / (photo.right() + 1 - photo.left()) + 0.5;
    double const ry = (at.y() - cy) / (photo.bottom() + 1 - photo.top()) + 0.5;
    emit viewRecentered(std::clamp(rx, 0.0, 1.0), std::clamp(ry, 0.0, 1.0));
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* e) {
    Recentre(e);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* e) {
    Recentre(e);
}
