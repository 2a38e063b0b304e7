#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <utility>
#include <vector>

#include "host/HostFixture.h"

namespace velmo::test {
namespace {

using CurrentPhotoTest = HostTest;

// Keeps the program's warnings about photos while it exists (the platform
// may add warnings of its own).
class WarningLog {
public:
    WarningLog() { previous = qInstallMessageHandler(Keep); }
    ~WarningLog() { qInstallMessageHandler(previous); }
    static inline QStringList lines;

private:
    static void Keep(QtMsgType type, QMessageLogContext const&, QString const& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("Unable to load"))) lines << text;
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(CurrentPhotoTest, AReadPhotoIsTheWholeDocument) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 40, 30)});
    EXPECT_EQ(host.GetDocumentName(), QString());
    EXPECT_EQ(host.GetDocumentArea(), IntRect());
    EXPECT_EQ(host.GetBytesPerChannel(), 0);
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
    EXPECT_EQ(host.GetDocumentName(), "a.jpg");
    EXPECT_EQ(host.GetBytesPerChannel(), 1);
    IntRect const photo(0, 0, 40, 30);
    EXPECT_EQ(host.GetDocumentArea(), photo);
    EXPECT_EQ(host.GetLayerArea(), photo);
    EXPECT_EQ(host.GetSelectionBoundingBox(), photo);
    PixelOrganization const layout = host.GetInputOrganization(nullptr);
    EXPECT_EQ(layout.colorSpace, kColorSpaceRGB);
    EXPECT_EQ(layout.totalChannels, 3);
    EXPECT_FALSE(layout.hasAlpha);
    auto const withAlpha = std::make_shared<ZkImageBuffer>(IntRect(0, 0, 1, 1), 1, 4);
    EXPECT_TRUE(host.GetInputOrganization(withAlpha).hasAlpha);
    EXPECT_EQ(host.GetInputOrganization(withAlpha).totalChannels, 4);
    // Without a person waiting, no preview is prepared.
    EXPECT_EQ(host.pyramid.level, 0);
    EXPECT_FALSE(host.sourceByteImage);
    EXPECT_FALSE(host.SetCurrentImage(99, false));
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
}

TEST_F(CurrentPhotoTest, AnInteractiveReadBuildsThePyramidFromThe8BitForm) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 200, 130)});
    QSignalSpy completed(&host.pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    ASSERT_TRUE(host.sourceByteImage);
    EXPECT_EQ(host.sourceByteImage->Bounds(), IntRect(0, 0, 200, 130));
    // The 8-bit form of an 8-bit photo views its pixels.
    EXPECT_EQ(host.sourceByteImage->buffer.data, host.currentBuffer->data);
    EXPECT_TRUE(completed.count() == 1 || completed.wait(10000));
    EXPECT_EQ(host.pyramid.level, 3);
    EXPECT_EQ(host.pyramid.getImage(IntRect(0, 0, 50, 33))->Bounds(), IntRect(0, 0, 100, 65));
}

// The window that asks again for the photo it shows keeps it as it is: a
// second copy read beside the first would take the room its opening was
// told it needs twice.
// A photo opened for a person counts what the window's preview takes to show
// it, at its size and with its own parameter set, which the window lays
// over the live look only once the photo is read; a read for a render does
// not.
TEST_F(CurrentPhotoTest, AnInteractiveReadCountsThePreviewOfThePhotoWithItsOwnSet) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 200, 130)});
    constexpr int kKey = "Tlok"_key;
    FilterParametersMap own;
    own.map.insert(kKey, 7);
    host.SetParametersMap(ids[0], own);
    std::vector<std::pair<Vector2<int>, FilterParametersMap>> asked;
    host.SetPreviewShare([&](Vector2<int> const& photo, FilterParametersMap const& look) {
        asked.emplace_back(photo, look);
        return std::size_t{0};
    });
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, Vector2<int>(200, 130));
    EXPECT_EQ(asked[0].second.map.value(kKey).toInt(), 7);
    host.SetPreviewShare({});
}

TEST_F(CurrentPhotoTest, AnInteractiveReadOfThePhotoShownReadsItNoMore) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 200, 130)});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    std::shared_ptr<ZkImageBuffer> const shown = host.currentBuffer;
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    EXPECT_EQ(host.currentBuffer, shown);
    EXPECT_TRUE(host.sourceByteImage);
    // A batch's read is its own.
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    EXPECT_NE(host.currentBuffer, shown);
}

TEST_F(CurrentPhotoTest, A16BitPhotoGetsAConverted8BitForm) {
    TiffSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bitsPerSample = 16;
    QList<int> const ids = Queue({Put("wide.tif", MakeTiff(spec))});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    EXPECT_EQ(host.GetBytesPerChannel(), 2);
    ASSERT_TRUE(host.sourceByteImage);
    ZkImageBuffer const& wide = *host.currentBuffer;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            auto const* in = reinterpret_cast<std::uint16_t const*>(wide.PixelAddress(x, y));
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(host.sourceByteImage->At(x, y)[c], (in[c] * 255 + 16384) >> 15);
            }
        }
    }
}

// The 8-bit view of a photo keeps its pixels while it exists, also once a
// batch read has replaced the current photo.
TEST_F(CurrentPhotoTest, The8BitViewOutlivesTheCurrentPhoto) {
    QList<int> const ids = Queue({Jpeg("a.jpg", 30, 20), Jpeg("b.jpg", 60, 40)});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    std::vector<unsigned char> const before(host.sourceByteImage->Data(),
                                            host.sourceByteImage->Data() + 30 * 3);
    ASSERT_TRUE(host.SetCurrentImage(ids[1], false));
    ASSERT_TRUE(host.sourceByteImage);
    EXPECT_EQ(host.sourceByteImage->Bounds(), IntRect(0, 0, 30, 20));
    EXPECT_EQ(std::vector<unsigned char>(host.sourceByteImage->Data(),
                                         host.sourceByteImage->Data() + 30 * 3),
              before);
}

TEST_F(CurrentPhotoTest, AnUnreadablePhotoLeavesTheQueueAndIsLogged) {
    QString const bad = Put("bad.jpg", "not a photo");
    QList<int> const ids = Queue({Jpeg("a.jpg", 8, 8), bad, Jpeg("c.jpg", 8, 8)});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    QSignalSpy removed(&host, &StandaloneHostAdapter::FilesRemoved);
    EXPECT_FALSE(host.SetCurrentImage(ids[1], false));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QList<int>>(), QList<int>({ids[1]}));
    EXPECT_EQ(host.errorLog, QString("Unable to load '%1': %2\n").arg(bad, ReadFailure(bad)));
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
    EXPECT_EQ(host.GetDocumentName(), "a.jpg");
    // The rest of the queue keeps working.
    EXPECT_EQ(host.GetAllIDs(), QList<int>({ids[0], ids[2]}));
    EXPECT_TRUE(host.SetCurrentImage(ids[2], false));
    EXPECT_EQ(host.GetDocumentName(), "c.jpg");
}

TEST_F(CurrentPhotoTest, AnUnreadablePhotoIsShownToAWaitingPersonOnce) {
    QString const bad = Put("bad.jpg", "not a photo");
    QList<int> const ids = Queue({Jpeg("a.jpg", 200, 130), bad});
    QSignalSpy completed(&host.pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    auto const pyramidLevel = host.pyramid.getImage(IntRect(0, 0, 50, 33));
    ModalCloser closer("host-load-failure.png");
    EXPECT_FALSE(host.SetCurrentImage(ids[1], true));
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(closer.title, "Velmo");
    EXPECT_EQ(closer.text,
              QString("'%1' cannot be opened: the file is damaged or is not a photo.").arg(bad));
    EXPECT_TRUE(host.errorLog.isEmpty());
    EXPECT_EQ(host.GetAllIDs(), QList<int>({ids[0]}));
    // The previous photo stays current with its pyramid.
    EXPECT_EQ(host.GetCurrentFile(), ids[0]);
    EXPECT_EQ(host.pyramid.level, 3);
    EXPECT_EQ(host.pyramid.getImage(IntRect(0, 0, 50, 33)), pyramidLevel);
}

// The box stands over the window in which the photo was asked for: the
// filter dialog (shown, but neither modal nor active), or an output dialog
// running its batch modally over it.
TEST_F(CurrentPhotoTest, TheBoxAboutAPhotoStandsOverItsWindow) {
    QString const bad = Put("bad.jpg", "not a photo");
    QList<int> const ids = Queue({Jpeg("a.jpg", 8, 8), bad});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    QDialog window;
    host.filterDialog = &window;
    window.show();
    QDialog output(&window);
    output.setWindowModality(Qt::ApplicationModal);
    {
        ModalCloser closer;
        EXPECT_FALSE(host.SetCurrentImage(ids[1], true));
        EXPECT_EQ(closer.parent, &window);
    }
    output.show();
    ModalCloser closer;
    PixelOrganization layout(kColorSpaceAny, 0, false);
    EXPECT_FALSE(host.ReadImageOnDisk(bad, layout, ids[0]));
    EXPECT_EQ(closer.parent, &output);
    host.filterDialog = nullptr;
}

// The box says what is wrong with the file in the user's words; the log of
// a render keeps the reader's own message.
TEST_F(CurrentPhotoTest, ABoxSaysInPlainWordsWhyAPhotoCannotBeOpened) {
    JpegSpec gray;
    gray.components = 1;
    JpegSpec cmyk;
    cmyk.components = 4;
    TiffSpec deep;
    deep.bitsPerSample = 32;
    struct Case {
        QString path;
        char const* reason;
    };
    QString const gone = Jpeg("gone.jpg", 8, 8);
    QString const longXmp = Path("long.jpg");
    WriteJpegWithLongXmp(longXmp, 135000000);
    QList<Case> const cases{
        {Put("bad.jpg", "not a photo"), "the file is damaged or is not a photo."},
        {Put("gray.jpg", MakeJpeg(gray)),
         "it is a black-and-white (grayscale) photo, not a colour one."},
        {Put("cmyk.jpg", MakeJpeg(cmyk)),
         "it is a CMYK photo, as made for printing, not an RGB colour one."},
        {Put("deep.tif", MakeTiff(deep)), "only photos of 8 or 16 bits per channel can be opened."},
        {Put("picture.png", "\x89PNG"),
         "only colour photos in JPEG files, whose names end in .jpg or .jpeg, can be opened."},
        {gone, "the file is missing or may not be read."},
        // A sound photo just over the size a photo may have is no damaged one.
        {Put("huge.jpg", WithJpegSize(MakeJpeg(JpegSpec()), 23174, 15450)),
         "it is too large: it has 23174 x 15450 pixels (358.04 megapixels), and a photo of 8 "
         "bits per channel may have at most 357.91 megapixels."},
        // Nor is one whose metadata is past the bound.
        {longXmp,
         "its XMP metadata is too large: it takes 135.2 MB, and a photo may hold at most 128 MB "
         "of it."},
    };
    ASSERT_TRUE(QFile::remove(gone));
    for (Case const& c : cases) {
        QList<int> const ids = Queue({c.path});
        ModalCloser closer;
        WarningLog::lines.clear();
        WarningLog const log;
        EXPECT_FALSE(host.SetCurrentImage(ids[0], true));
        EXPECT_EQ(closer.title, "Velmo");
        EXPECT_EQ(closer.text.toStdString(),
                  QString("'%1' cannot be opened: %2").arg(c.path, c.reason).toStdString());
        EXPECT_FALSE(closer.text.contains("CreateCGImageFromFile"));
        // The program's log keeps the reader's own message.
        EXPECT_EQ(WarningLog::lines,
                  QStringList{QString("Unable to load '%1': %2").arg(c.path, ReadFailure(c.path))});
    }
    // Not interactive: the reader's message, for the render's log.
    QList<int> const ids = Queue({cases[0].path});
    EXPECT_FALSE(host.SetCurrentImage(ids[0], false));
    EXPECT_EQ(host.errorLog,
              QString("Unable to load '%1': %2\n").arg(cases[0].path, ReadFailure(cases[0].path)));
}

TEST_F(CurrentPhotoTest, ReadingAFileOnDiskLeavesTheCurrentPhotoAlone) {
    QString const b = Jpeg("b.jpg", 12, 7);
    QString const bad = Put("bad.jpg", "not a photo");
    QList<int> const ids = Queue({Jpeg("a.jpg", 8, 8), b, bad});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    PixelOrganization layout(kColorSpaceAny, 0, false);
    std::shared_ptr<ZkImageBuffer> const pixels = host.ReadImageOnDisk(b, layout, ids[1]);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->bounds, IntRect(0, 0, 12, 7));
    EXPECT_EQ(layout.colorSpace, kColorSpaceRGB);
    EXPECT_EQ(layout.totalChannels, 3);
    EXPECT_EQ(host.GetDocumentName(), "a.jpg");
    EXPECT_FALSE(host.ReadImageOnDisk(b, layout, 42));

    ModalCloser closer;
    WarningLog::lines.clear();
    WarningLog const log;
    EXPECT_FALSE(host.ReadImageOnDisk(bad, layout, ids[2]));
    EXPECT_EQ(closer.title, "Velmo");
    EXPECT_EQ(closer.text,
              QString("'%1' cannot be opened: the file is damaged or is not a photo.").arg(bad));
    EXPECT_EQ(WarningLog::lines,
              QStringList{QString("Unable to load '%1': %2").arg(bad, ReadFailure(bad))});
    EXPECT_EQ(host.GetAllIDs(), QList<int>({ids[0], ids[1]}));
}

}  // namespace
}  // namespace velmo::test
