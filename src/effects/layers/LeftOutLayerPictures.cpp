#include "effects/layers/LeftOutLayerPictures.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <algorithm>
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

}  // namespace

QString LeftOutLayerPicturesText(QList<int> const& ids) {
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    if (!host) return {};
    // Each line waits for the full check of its picture where its name
    // finds no fault: no picture is opened on the window's thread.
    struct Line {
        QString photo;
        QString fileName;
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
                found.push_back({photo.path, picture.fileName, fault, decoded});
            }
        }
    }
    // Each read and decoded once, off the window's thread while its loop goes
    // on (user input held back), so that a picture too large or damaged past
    // its header is named too.
    std::vector<LayerPictureFault> const decoded = LayerPictureFullFaults(decoding);
    QStringList lines;
    for (Line const& line : found) {
        LayerPictureFault const fault = line.decoded < 0 ? line.fault : decoded[line.decoded];
        if (fault != LayerPictureFault::kNone) {
            lines << LeftOutLayerLine(line.photo, line.fileName, fault, RegisteredProductName());
        }
    }
    if (lines.isEmpty()) return {};
    qsizetype const more = lines.size() - kMostLines;
    if (more > 0) {
        lines = lines.mid(0, kMostLines);
        lines << LeftOutWords::tr("... and %1 more.").arg(more);
    }
    return LeftOutWords::tr(
               "These layers are left out of the photos, as their pictures cannot be "
               "used:\n\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

void TellLeftOutLayerPictures(QWidget* parent, QList<int> const& ids) {
    QString const text = LeftOutLayerPicturesText(ids);
    if (text.isEmpty()) return;
    TellBeforeGoingOn([parent = QPointer<QWidget>(parent), text] {
        return MakePlainMessageBox(parent, QMessageBox::NoIcon, RegisteredProductName(), text,
                                   QMessageBox::Close);
    });
}
