// A batch whose photos' look names a damaged layer picture writes none of
// them, each told why, however the picture came to be damaged; where the box
// before the batch named it (or it was deleted since it was read) and the
// user went on, all are written without it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "film/FilmFilters.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "host/RenderAndSaveToDiskDelegate.h"
#include "host/StandaloneHostAdapter.h"
#include "support/NoisyPicture.h"
#include "support/RowHookedLayerDecoder.h"

namespace {

using velmo::test::NoisyPicture;

// The save delegate, with each photo's result and the words it was told.
class TellingDelegate : public RenderAndSaveToDiskDelegate {
public:
    using RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate;

    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override {
        told.push_back({result, WhyRenderFailed()});
        RenderAndSaveToDiskDelegate::FinishedRenderingImage(output, result, messages);
    }

    struct Told {
        ZkResult result;
        QString words;
        bool operator==(Told const&) const = default;
    };
    std::vector<Told> told;
};

void PrintTo(TellingDelegate::Told const& told, std::ostream* os) {
    *os << told.result << " \"" << told.words.toStdString() << "\"";
}

// A live Color Film look over the program's own host, three photos queued
// whose double exposure names one picture.
class DamagedLayerPictureBatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        scope.emplace(QString(), 1);
        scope->live->host = &host;
        LayerPictureCache::Shared().Clear();
        picture = folder.filePath("picture.jpg");
        ASSERT_TRUE(NoisyPicture(400, 300, QImage::Format_RGB32).save(picture));
        AllowChosenLayerPicture(picture);
        QStringList photos;
        for (int i = 0; i < 3; ++i) {
            photos << folder.filePath(QStringLiteral("photo%1.jpg").arg(i));
            ASSERT_TRUE(NoisyPicture(96, 64, QImage::Format_RGB32, i + 1).save(photos.last()));
        }
        host.addFiles(photos);
        ids = host.GetAllIDs();
        ASSERT_EQ(ids.size(), 3);
        for (int const id : ids) {
            FilterParametersMap parameters = host.GetParametersMap(id);
            parameters.map.insert(
                "MEly"_key,
                QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*0.5*^*1*^*0*^*0").arg(picture));
            host.SetParametersMap(id, parameters);
        }
    }
    void TearDown() override { LayerPictureCache::Shared().Clear(); }

    void Cut() {
        QFile file(picture);
        ASSERT_TRUE(file.resize(file.size() * 3 / 5));
    }

    // The photos written into the output folder.
    int Written(QString const& out) const {
        return int(QDir(folder.filePath(out)).entryList(QDir::Files).size());
    }

    QTemporaryDir folder;
    StandaloneHostAdapter host;
    std::optional<framework_test::LiveFilterScope> scope;
    QString picture;
    QList<int> ids;
};

// The picture cut short before the batch, or while its first photo reads
// it: the first photo is told so, and every photo after it that the picture
// is damaged, at once; none is written.
TEST_F(DamagedLayerPictureBatch, EveryPhotoNamingADamagedPictureFailsWithItsWords) {
    for (bool const whileRead : {false, true}) {
        SCOPED_TRACE(whileRead ? "cut while read" : "cut before");
        LayerPictureCache::Shared().Clear();
        ASSERT_TRUE(NoisyPicture(400, 300, QImage::Format_RGB32).save(picture));
        // The file cut short at the tenth row of its first decoding.
        bool cut = false;
        std::optional<velmo::test::RowHookedLayerDecoder> cutting;
        if (whileRead) {
            cutting.emplace([&](QString const&, int row) {
                if (row == 10 && !std::exchange(cut, true)) Cut();
            });
        } else {
            Cut();
        }
        QString const out = whileRead ? "cut while read" : "cut before";
        ASSERT_TRUE(QDir(folder.path()).mkdir(out));
        TellingDelegate delegate(nullptr, folder.filePath(out), "_film");
        EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids), kZkFailed);
        QString const damaged = LayerPictureDamagedText(picture);
        EXPECT_EQ(delegate.told,
                  (std::vector<TellingDelegate::Told>{
                      {kZkFailed, whileRead ? LayerPictureChangedText(picture) : damaged},
                      {kZkFailed, damaged},
                      {kZkFailed, damaged}}));
        EXPECT_EQ(Written(out), 0);
    }
}

// The box before the batch names the damaged picture, or one deleted since
// it was read; the user closes it and the batch goes on: every photo is
// written without it.
TEST_F(DamagedLayerPictureBatch, ThePhotosTheBoxNamedItForAreWrittenWithoutIt) {
    struct Undone {
        char const* name;
        char const* told;
    };
    for (Undone const undone : {Undone{"cut", "is damaged: it cannot be read to its end"},
                                Undone{"deleted", "does not exist"}}) {
        SCOPED_TRACE(undone.name);
        LayerPictureCache::Shared().Clear();
        ASSERT_TRUE(NoisyPicture(400, 300, QImage::Format_RGB32).save(picture));
        if (undone.name == std::string("cut")) {
            Cut();
        } else {
            ASSERT_TRUE(LayerPictureCache::Shared().Header(picture).header.IsPicture());
            ASSERT_TRUE(QFile::remove(picture));
        }
        framework_test::ShownBox shown;
        framework_test::NoteNextMessageBox(shown);
        QString const out = undone.name;
        ASSERT_TRUE(QDir(folder.path()).mkdir(out));
        TellingDelegate delegate(nullptr, folder.filePath(out), "_film");
        {
            GoingOnWithout const leftOut = TellLeftOutLayerPictures(nullptr, ids);
            EXPECT_TRUE(shown.text.contains("[" + picture + "] " + undone.told))
                << shown.text.toStdString();
            EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids), kZkSuccess);
        }
        EXPECT_EQ(delegate.told, (std::vector<TellingDelegate::Told>(3, {kZkSuccess, QString()})));
        EXPECT_EQ(Written(out), 3);
        // A batch the box did not go before fails for it.
        TellingDelegate after(nullptr, folder.filePath("again"), "_film");
        EXPECT_EQ(host.RenderAllImagesWithDelegate(&after, ids.mid(0, 1)), kZkFailed);
    }
}

// The box before the batch names a damaged picture in the words a render
// that meets it ends with, which the preview's box shows too: one wording,
// the more precise, for the same file.
TEST_F(DamagedLayerPictureBatch, TheBoxBeforeTheBatchWordsItAsARenderDoes) {
    Cut();
    QString const photo = host.GetSourceImageAttributes(ids[0]).path;
    QString const box = LeftOutLayerPicturesText(ids.mid(0, 1));
    ASSERT_TRUE(QDir(folder.path()).mkdir("alike"));
    TellingDelegate delegate(nullptr, folder.filePath("alike"), "_film");
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids.mid(0, 1)), kZkFailed);
    ASSERT_EQ(delegate.told.size(), 1u);
    QString const words = delegate.told[0].words;
    EXPECT_EQ(words, LayerPictureDamagedText(picture));
    EXPECT_TRUE(box.endsWith("\n'" + photo + "': " + words + ".")) << box.toStdString();
}

}  // namespace
