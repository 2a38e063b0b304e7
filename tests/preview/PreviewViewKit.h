#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/TestHostAdapter.h"
#include "imaging/Image.h"
#include "imaging/ScaleImage.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

// A host over a picture that claims any layer size, and a live look over it, for the tests of the
// scene, the view and the navigator.
namespace preview_view_test {

inline QString const kPhotoFolder = QStringLiteral("/usr/share/backgrounds/mate/nature/");

// The picture is served scaled onto whatever layer the host claims, so a
// small picture can stand in for a large photo.
class PictureHost : public framework_test::TestHostAdapter {
public:
    explicit PictureHost(std::shared_ptr<Image<unsigned char>> picture)
        : TestHostAdapter(picture->organization, picture->Bounds(), 1),
          picture(std::move(picture)),
          layer(this->picture->Bounds()) {}

    IntRect GetLayerArea() override { return layer; }
    IntRect GetDocumentArea() override { return layer; }
    IntRect GetSelectionBoundingBox() override { return layer; }
    PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer>) override {
        return picture->organization;
    }
    QString GetDocumentName() override { return name; }
    int NumberOfFiles() const override { return files; }
    int GetCurrentFile() override { return current; }
    ZkResult ReadScaledInputPixels(Image<unsigned char>& destination, Vector2<int> const& size,
                                   Interpolation) override {
        ++scaledReads;
        if (failReadsWith != kZkSuccess) return failReadsWith;
        if (destination.Bounds().IsEmpty()) return kZkSuccess;
        ZkImageUtils::ScaleImage<unsigned char>(destination, *picture, picture->Bounds(),
                                                IntRect(0, 0, size.x, size.y),
                                                ZkImageUtils::kInterpolateLinear);
        return kZkSuccess;
    }
    ZkResult ReadScaledInputPixels(ZkImageBuffer& destination, Vector2<int> const& size,
                                   Interpolation quality) override {
        Image<unsigned char> view(picture->organization, destination);
        return ReadScaledInputPixels(view, size, quality);
    }

    std::shared_ptr<Image<unsigned char>> picture;
    IntRect layer;
    QString name = QStringLiteral("LadyBird.jpg");
    int files = 1;
    int current = 0;
    ZkResult failReadsWith = kZkSuccess;
    int scaledReads = 0;
};

// The photo scaled to the given width (8-bit RGB), or null when it is not installed.
inline std::shared_ptr<Image<unsigned char>> Photo(QString const& name, int width) {
    QImage loaded(kPhotoFolder + name);
    if (loaded.isNull()) return nullptr;
    QImage const rgb = loaded.scaledToWidth(width, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB888);
    auto photo = std::make_shared<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false),
                                                        IntRect(0, 0, rgb.width(), rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + 3 * rgb.width(), photo->At(0, y));
    }
    return photo;
}

// A picture whose left half is fully transparent and right half opaque red.
inline std::shared_ptr<Image<unsigned char>> HalfTransparent(int width, int height) {
    auto picture = std::make_shared<Image<unsigned char>>(
        PixelOrganization(kColorSpaceRGB, 3, true), IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y) {
        unsigned char* p = picture->At(0, y);
        for (int x = 0; x < width; ++x, p += 4) {
            bool const opaque = x >= width / 2;
            p[0] = 200;
            p[1] = 30;
            p[2] = 30;
            p[3] = opaque ? 255 : 0;
        }
    }
    return picture;
}

// The live filter object of a look over the host, for the life of the object.
class LiveLook {
public:
    LiveLook(PictureHost& host, int kind) {
        RegisterFilmFilters();
        scope.emplace(QString(), kind);
        scope->live->host = &host;
    }

    std::optional<framework_test::LiveFilterScope> scope;
};

using velmo::test::OutputPath;
using velmo::test::WaitUntil;

// Delivers the layouts and paints a change of size or zoom has posted.
inline void DeliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
}

// Closes every modal box once it is shown and keeps its text and parent;
// given a picture path, the first box is saved there for people to look at.
class BoxCloser : public QObject {
public:
    explicit BoxCloser(QString firstPicture = {}) : firstPicture(std::move(firstPicture)) {
        QTimer::singleShot(0, this, [this] { Poll(); });
    }
    QString text;
    QWidget* parent = nullptr;
    int closed = 0;

private:
    void Poll() {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            text = modal->property("text").toString();
            parent = modal->parentWidget();
            if (closed == 0 && !firstPicture.isEmpty()) modal->grab().save(firstPicture);
            ++closed;
            modal->close();
        }
        QTimer::singleShot(10, this, [this] { Poll(); });
    }

    QString firstPicture;
};

}  // namespace preview_view_test
