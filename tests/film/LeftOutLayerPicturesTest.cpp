#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "film/FilmFilters.h"
#include "framework/ParameterKey.h"
#include "framework/PlainMessageBox.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OpenedFiles.h"
#include "support/PoolThreads.h"

namespace {

// A live look of the kind over the program's own host, with one queued photo
// whose three layer lists name pictures that do not exist.
class LeftOutLayers {
public:
    explicit LeftOutLayers(int kind) {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        scope.emplace(QString(), kind);
        scope->live->host = &host;
        host.addFiles({QStringLiteral("/photos/p.jpg")});
        id = host.GetAllIDs().first();
        auto const layer = [](QString const& name) {
            return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(name);
        };
        FilterParametersMap parameters = host.GetParametersMap(id);
        parameters.map.insert("TFly"_key, layer("Texture.png"));
        parameters.map.insert("MEly"_key, layer("Exposure.png"));
        parameters.map.insert("LLly"_key, layer("Leak.png"));
        host.SetParametersMap(id, parameters);
    }

    void Switch(bool frame, bool lens) {
        FilterParametersMap parameters = host.GetParametersMap(id);
        parameters.map.insert("CBfr"_key, frame);
        parameters.map.insert("CBln"_key, lens);
        host.SetParametersMap(id, parameters);
    }

    StandaloneHostAdapter host;
    std::optional<framework_test::LiveFilterScope> scope;
    int id = -1;
};

struct SwitchedLook {
    int kind;
    bool frame, lens;
    // The pictures the box names.
    QStringList named;
};

void PrintTo(SwitchedLook const& look, std::ostream* os) {
    *os << "kind " << look.kind << " frame " << look.frame << " lens " << look.lens;
}

class LeftOutLayerPictures : public testing::TestWithParam<SwitchedLook> {};

// The box before a batch names a layer only where the render would have
// drawn it: Color Film draws its three lists whatever the Frame and Lens
// switches say, so a photo of it loses a missing texture without a word
// unless the box names it; the Velmo look leaves a switched-off list aside.
TEST_P(LeftOutLayerPictures, TheSwitchesCountOnlyWhereTheLookObeysThem) {
    SwitchedLook const& look = GetParam();
    LeftOutLayers photo(look.kind);
    photo.Switch(look.frame, look.lens);
    QStringList named;
    for (QString const name : {"Texture.png", "Exposure.png", "Leak.png"}) {
        if (LeftOutLayerPicturesText({photo.id}).contains("[" + name + "]")) named << name;
    }
    EXPECT_EQ(named, look.named);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LeftOutLayerPictures,
    testing::Values(SwitchedLook{1, false, false, {"Texture.png", "Exposure.png", "Leak.png"}},
                    SwitchedLook{1, true, true, {"Texture.png", "Exposure.png", "Leak.png"}},
                    SwitchedLook{2, false, false, {"Exposure.png"}},
                    SwitchedLook{2, true, false, {"Texture.png", "Exposure.png"}},
                    SwitchedLook{2, false, true, {"Exposure.png", "Leak.png"}},
                    // Black and White draws no picture layers.
                    SwitchedLook{0, true, true, {}}));

// A picture whose header is sound but whose data breaks off is found by
// decoding it, as the render would, and named with its reason; so is one
// too large; a sound one beside them is not, whichever lists name them.
// The window's thread opens none of them: they are read off it while its
// loop goes on.
TEST(LeftOutLayerPicturesDecoded, APictureDamagedPastItsHeaderIsNamed) {
    QTemporaryDir folder;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QString const sound = folder.filePath(QStringLiteral("sound.jpg"));
    ASSERT_TRUE(picture.save(sound, "JPEG"));
    QFile whole(sound);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray const bytes = whole.readAll();
    QString const damaged = folder.filePath(QStringLiteral("damaged.jpg"));
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    QString const big = folder.filePath(QStringLiteral("big.jpg"));
    QFile large(big);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(bytes);
    ASSERT_TRUE(large.resize(qint64{1} << 30));
    large.close();
    for (QString const& path : {sound, damaged, big}) AllowChosenLayerPicture(path);
    ASSERT_EQ(LayerPictureNameFaultOf(QString(), damaged), LayerPictureFault::kNone);
    ASSERT_EQ(LayerPictureNameFaultOf(QString(), big), LayerPictureFault::kNone);

    LeftOutLayers photo(2);
    photo.Switch(true, true);
    auto const layer = [](QString const& name) {
        return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(name);
    };
    FilterParametersMap parameters = photo.host.GetParametersMap(photo.id);
    parameters.map.insert("TFly"_key, layer(sound));
    parameters.map.insert("MEly"_key, layer(damaged));
    parameters.map.insert("LLly"_key, layer(big));
    photo.host.SetParametersMap(photo.id, parameters);
    velmo::test::OpenedFiles opened(folder.path());
    ASSERT_TRUE(opened.Watching());
    std::optional<QStringList> openedHere;
    QString text;
    {
        velmo::test::HeldPool held;
        // Called from the loop the box's checks wait in, once the window's
        // thread has done its part.
        QTimer::singleShot(0, [&] {
            openedHere = opened.Since();
            held.Release();
        });
        text = LeftOutLayerPicturesText({photo.id});
    }
    ASSERT_TRUE(openedHere.has_value());
    EXPECT_EQ(*openedHere, QStringList());
    EXPECT_EQ(text,
              "These layers are left out of the photos, as their pictures cannot be used:\n\n"
              "'/photos/p.jpg': layer file [" +
                  damaged +
                  "] is damaged: it cannot be read to its end.\n"
                  "'/photos/p.jpg': layer file [" +
                  big +
                  "] is too large for a layer picture: it may have at most 100 megapixels (36 if "
                  "it is neither a JPEG nor a PNG) and 65535 pixels on either side, its file at "
                  "most 256 MB, a progressive JPEG at most 100 scans, fewer the larger it is, and "
                  "an XPM at most 65536 colours, none more than its pixels.");
    EXPECT_TRUE(opened.Since().contains(QStringLiteral("damaged.jpg")));
}

std::function<std::unique_ptr<QMessageBox>()> Box(QString const& text) {
    return [text] {
        return MakePlainMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("Velmo"), text,
                                   QMessageBox::Ok);
    };
}

// The box takes its turn with the boxes that tell (a photo that cannot be
// read, a layer switched off): asked for while one is open, it opens once
// that one has closed, and a box asked for while it is open waits for it.
TEST(LeftOutLayerPicturesBox, TakesItsTurnWithTheOtherBoxes) {
    LeftOutLayers photo(2);
    QString const leftOut = LeftOutLayerPicturesText({photo.id});
    ASSERT_FALSE(leftOut.isEmpty());
    bool returned = false;
    framework_test::BoxWatcher watcher([&](QString const& open) {
        if (open == "first") {
            // From the open box's loop, as a click there would ask for it.
            QTimer::singleShot(0, [&] {
                GoingOnWithout const goneWithout = TellLeftOutLayerPictures(nullptr, {photo.id});
                returned = true;
            });
        } else if (open == leftOut) {
            TellInTurn(Box("later"));
        }
    });
    TellInTurn(Box("first"));
    EXPECT_TRUE(returned);
    EXPECT_EQ(watcher.texts, QStringList({"first", leftOut, "later"}));
    EXPECT_EQ(watcher.mostVisible, 1);
}

}  // namespace
