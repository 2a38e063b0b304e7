#include "effects/layers/LeftOutLayerPictures.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <mutex>
#include <vector>

#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"

namespace {

// The layer lists of a look: textures and frames, double exposure, light
// leaks. A list the live look leaves aside (Velmo's under a switched-off
// effect) leaves nothing out; Color Film draws all three whatever its
// switches say.
constexpr int kLayerLists[] = {"TFly"_key, "MEly"_key, "LLly"_key};

// A box stays on the screen however many photos a batch holds.
constexpr int kMostLines = 20;

// The file's texts, translated in the context "LeftOutLayerPictures": Qt's
// lupdate finds them where they are given to this tr().
struct LeftOutWords {
    Q_DECLARE_TR_FUNCTIONS(LeftOutLayerPictures)
};

// The box's text, and the pictures it names as no picture that can be read
// or as missing, as their files are now.
struct LeftOutBox {
    QString text;
    std::vector<std::pair<QString, LayerPictureCache::Stamp>> unreadable;
};

LeftOutBox LeftOutBoxOf(QList<int> const& ids) {
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    if (!host) return {};
    // Each line waits for the full check of its picture where its name
    // finds no fault: no picture is opened on the window's thread.
    struct Line {
        QString photo;
        NamedLayerPicture picture;
        LayerPictureFault fault;
        qsizetype decoded;  // index into the pictures decoded, or -1
    };
    std::vector<Line> found;
    std::vector<NamedLayerPicture> decoding;
    for (int const id : ids) {
        ImageInQueue const photo = host->GetSourceImageAttributes(id);
        for (int const list : kLayerLists) {
            QVariant const text = photo.parameters.map.value(list);
            if (!text.isValid() || !pGenFilter->filter->DrawsLayerList(list, photo.parameters)) {
                continue;
            }
            MultipleLayers layers;
            layers.SetValueWithText(text.toString());
            for (int i = 0; i < layers.Count(); ++i) {
                SingleLayer const& layer = *layers.GetLayer(i);
                // A layer with no picture chosen yet has none to leave out.
                if (!layer.IsVisible() || layer.GetFilename().isEmpty()) continue;
                NamedLayerPicture const picture{layers.GetBaseFolder(), layer.GetFilename()};
                LayerPictureFault const fault =
                    LayerPictureNameFaultOf(picture.baseFolder, picture.fileName);
                qsizetype decoded = -1;
                if (fault == LayerPictureFault::kNone) {
                    auto const known = std::find(decoding.begin(), decoding.end(), picture);
                    decoded = known - decoding.begin();
                    if (known == decoding.end()) decoding.push_back(picture);
                }
                found.push_back({photo.path, picture, fault, decoded});
            }
        }
    }
    // Each read and decoded once, off the window's thread while its loop goes
    // on (user input held back), so that a picture too large or damaged past
    // its header is named too.
    std::vector<LayerPictureFault> const decoded = LayerPictureFullFaults(decoding);
    QStringList lines;
    LeftOutBox leftOut;
    for (Line const& line : found) {
        LayerPictureFault const fault = line.decoded < 0 ? line.fault : decoded[line.decoded];
        if (fault == LayerPictureFault::kNone) continue;
        lines << LeftOutLayerLine(line.photo, line.picture.fileName, fault,
                                  RegisteredProductName());
        // A file missing where a picture was read before would end the
        // batch's renders as changed.
        if (fault != LayerPictureFault::kUnreadable && fault != LayerPictureFault::kDamaged &&
            fault != LayerPictureFault::kMissing) {
            continue;
        }
        QString const path = LayerPicturePath(line.picture.baseFolder, line.picture.fileName);
        std::pair picture(path, LayerPictureCache::StampOf(path));
        auto& unreadable = leftOut.unreadable;
        if (std::find(unreadable.begin(), unreadable.end(), picture) == unreadable.end()) {
            unreadable.push_back(std::move(picture));
        }
    }
    if (lines.isEmpty()) return {};
    qsizetype const more = lines.size() - kMostLines;
    if (more > 0) {
        lines = lines.mid(0, kMostLines);
        lines << LeftOutWords::tr("... and %1 more.").arg(more);
    }
    leftOut.text = LeftOutWords::tr(
                       "These layers are left out of the photos, as their pictures cannot be "
                       "used:\n\n%1")
                       .arg(lines.join(QLatin1Char('\n')));
    return leftOut;
}

// The pictures the batches now rendering go on without, each once for every
// batch.
struct GoneWithout {
    std::mutex lock;
    std::vector<std::pair<QString, LayerPictureCache::Stamp>> pictures;
};

GoneWithout& Gone() {
    static GoneWithout gone;
    return gone;
}

}  // namespace

QString LeftOutLayerPicturesText(QList<int> const& ids) {
    return LeftOutBoxOf(ids).text;
}

GoingOnWithout::GoingOnWithout(std::vector<std::pair<QString, LayerPictureCache::Stamp>> named)
    : pictures(std::move(named)) {
    GoneWithout& gone = Gone();
    std::lock_guard const held(gone.lock);
    gone.pictures.insert(gone.pictures.end(), pictures.begin(), pictures.end());
}

GoingOnWithout::~GoingOnWithout() {
    GoneWithout& gone = Gone();
    std::lock_guard const held(gone.lock);
    for (auto const& picture : pictures) {
        auto const at = std::find(gone.pictures.begin(), gone.pictures.end(), picture);
        if (at != gone.pictures.end()) gone.pictures.erase(at);
    }
}

bool GoingOnWithout::LeftOut(QString const& path, LayerPictureCache::Stamp const& stamp) {
    GoneWithout& gone = Gone();
    std::lock_guard const held(gone.lock);
    return std::find(gone.pictures.begin(), gone.pictures.end(), std::pair(path, stamp)) !=
           gone.pictures.end();
}

GoingOnWithout TellLeftOutLayerPictures(QWidget* parent, QList<int> const& ids) {
    LeftOutBox leftOut = LeftOutBoxOf(ids);
    if (leftOut.text.isEmpty()) return {};
    TellBeforeGoingOn([parent = QPointer<QWidget>(parent), text = leftOut.text] {
        return MakePlainMessageBox(parent, QMessageBox::NoIcon, RegisteredProductName(), text,
                                   QMessageBox::Close);
    });
    return GoingOnWithout(std::move(leftOut.unreadable));
}
