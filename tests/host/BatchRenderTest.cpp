/*
 * Renders whole queues of photos through host.RenderAllImagesWithDelegate and checks the result,
 * the order of the delegate's calls, the messages and the files left on disk. Most tests make
 * photos in the test's folder, queue them for their ids, and pass the ids with a
 * RecordingDelegate, which notes each call and mostly hands it on to the real save delegate.
 * Faults come in by two ways: the delegate's fields, and TileHook, which runs on pool threads and
 * must be set before the render starts. Tests that switch the language put the locale and
 * translator back through a scope guard.
 */
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>
#include <QTranslator>
#include <stdexcept>
#include <vector>

#include "host/BatchFixture.h"
#include "imaging/HostMemory.h"
#include "imaging/RenderException.h"

namespace velmo::test {
namespace {

// The save delegate with a record of the engine's calls and a few ways to misbehave.
class RecordingDelegate : public RenderAndSaveToDiskDelegate {
public:
    using RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate;

    // Answers yes for as long as imageIndex equals cancelAt, which ties a cancel to a photo and
    // not to a moment in time.
    bool CheckAbort() override { return imageIndex == cancelAt; }
    // The base class is told of the batch even when accept is false; its own answer is dropped in
    // favour of accept.
    bool BeginRenderingAllImages(QStringList const& paths) override {
        calls << QStringLiteral("begin %1").arg(paths.size());
        RenderAndSaveToDiskDelegate::BeginRenderingAllImages(paths);
        return accept;
    }
    // The call is noted before the base class runs and so before the photo's tiles do. The cancel
    // test relies on this: its hook looks for "will 1" in calls.
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override {
        calls << QStringLiteral("will %1").arg(index);
        RenderAndSaveToDiskDelegate::WillRenderImage(index, path, parameters);
    }
    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override {
        // Measured before the photo is read, so the figure is what earlier work left behind and
        // holds nothing of this photo's own.
        keptAtRead.push_back(host_kept_bytes());
        // Thrown after WillRenderImage, so the engine has already begun this photo when the fault
        // reaches it.
        if (imageIndex == throwOnRead) throw std::runtime_error("delegate fault");
        return RenderAndSaveToDiskDelegate::ReadImage(messages, organization, layer, document,
                                                      selection);
    }
    int GetOutputLength() const override { return outputLength; }
    // The result is noted as its number: the tests expect 0 for a rendered photo, 1 for a
    // cancelled one and -1 for a failed one. Sizes are taken from successful renders alone, since
    // a failed one may come without an output.
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override {
        calls << QStringLiteral("finished %1 %2").arg(imageIndex).arg(result);
        if (output && result == kZkSuccess) {
            sizes << QSize(output->bounds.Width(), output->bounds.Height());
        }
        RenderAndSaveToDiskDelegate::FinishedRenderingImage(output, result, messages);
    }
    // Unlike the other overrides, this one does not call the base class; it keeps the messages for
    // the test to compare.
    void FinishedRenderingAllImages(QString const& messages) override {
        calls << QStringLiteral("all");
        finalMessages = messages;
    }
    QString LastTarget() const { return lastTargetPath; }

    bool accept = true;
    int cancelAt = -1;
    // Index of the photo whose read throws; -1 leaves the reads alone.
    int throwOnRead = -1;
    // Length in pixels for the longer side. Zero and negative values leave the photos at their own
    // size.
    int outputLength = 0;
    QStringList calls;
    QList<QSize> sizes;
    QString finalMessages;
    // The large buffers kept for reuse as each photo was read.
    std::vector<unsigned long> keptAtRead;
};

using BatchRenderTest = BatchTest;

// Reads the saved file back from disk, so a test sees what was written and not just the buffer the
// delegate was given. The file must exist and be readable, as the buffer is used straight away.
QSize FileSize(QString const& path) {
    ImageIO io;
    io.ReadImage(path);
    IntRect const b = io.InputBuffer()->bounds;
    return {b.Width(), b.Height()};
}

// The longer side is brought down to the output length, never up, and each
// copy is named after its source in the chosen folder.
TEST_F(BatchRenderTest, ReducesToTheOutputLengthAndNamesTheCopies) {
    QString const wide = Jpeg(QStringLiteral("wide.final.jpg"), 400, 300);
    QString const tall = Jpeg(QStringLiteral("tall.JPG"), 300, 400);
    QString const square = Jpeg(QStringLiteral("square.jpg"), 120, 120);
    QString const small = Jpeg(QStringLiteral("small.jpg"), 60, 40);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    QString const out = Path(QStringLiteral("out"));
    struct Case {
        int length;
        QList<QSize> sizes;
    };
    // At 100, the 400 x 300 photo is scaled by a quarter to 100 x 75, the 120 x 120 one becomes
    // 100 x 100, and the 60 x 40 one is already small enough. Lengths of 0 and -5 ask for no
    // reduction, and 400 equals the longest side, so nothing changes there either.
    for (Case const& c : {Case{100, {{100, 75}, {75, 100}, {100, 100}, {60, 40}}},
                          Case{0, {{400, 300}, {300, 400}, {120, 120}, {60, 40}}},
                          Case{-5, {{400, 300}, {300, 400}, {120, 120}, {60, 40}}},
                          Case{400, {{400, 300}, {300, 400}, {120, 120}, {60, 40}}}}) {
        RecordingDelegate delegate(nullptr, out, QStringLiteral("_film"));
        delegate.outputLength = c.length;
        ASSERT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({wide, tall, square, small})),
                  kZkSuccess);
        EXPECT_EQ(delegate.sizes, c.sizes) << c.length;
        EXPECT_EQ(delegate.finalMessages, QString());
        // The cases share one folder, so each writes over the copies of the one before. Finding
        // 400 x 300 after the case of 100 shows that the old 100 x 75 copy was replaced.
        EXPECT_EQ(FileSize(out + QStringLiteral("/wide_film.final.jpg")), c.sizes[0]);
        EXPECT_EQ(FileSize(out + QStringLiteral("/tall_film.JPG")), c.sizes[1]);
        // The small photo is queued last, so its copy is the last target of the batch.
        EXPECT_EQ(delegate.LastTarget(), out + QStringLiteral("/small_film.jpg"));
    }
}

// Checks the naming alone, without a render. The suffix goes in before the first dot of the file
// name, so IMG_1.final.jpg becomes IMG_1_film.final.jpg, and an empty folder puts the copy beside
// its source.
TEST_F(BatchRenderTest, TargetPaths) {
    RenderAndSaveToDiskDelegate inFolder(nullptr, QStringLiteral("/out"), QStringLiteral("_film"));
    RenderAndSaveToDiskDelegate beside(nullptr, QString(), QStringLiteral("_film"));
    RenderAndSaveToDiskDelegate over(nullptr, QString(), QString());
    EXPECT_EQ(inFolder.GenerateSaveFileFullPath(QStringLiteral("/photos/IMG_1.final.jpg")),
              QStringLiteral("/out/IMG_1_film.final.jpg"));
    EXPECT_EQ(beside.GenerateSaveFileFullPath(QStringLiteral("/photos/IMG_1.final.jpg")),
              QStringLiteral("/photos/IMG_1_film.final.jpg"));
    // A name without an extension still gets the dot that would come before one.
    EXPECT_EQ(beside.GenerateSaveFileFullPath(QStringLiteral("/photos/scan")),
              QStringLiteral("/photos/scan_film."));
    QString const a = Jpeg(QStringLiteral("a.jpg"), 8, 8);
    QString const b = Path(QStringLiteral("b.jpg"));
    // With neither folder nor suffix, the target is the source itself. a.jpg exists and is listed;
    // b.jpg was never made, so nothing is in its way. With the suffix, no a_film.jpg or b_film.jpg
    // exists and the list is empty.
    EXPECT_EQ(over.GetInvalidTargetFilenameListFromSourceFilenameList({a, b}), QStringList{a});
    EXPECT_EQ(beside.GetInvalidTargetFilenameListFromSourceFilenameList({a, b}), QStringList());
}

// Real photos beside bad ones: each bad photo gives its line and the others
// are rendered and saved.
TEST_F(BatchRenderTest, BadPhotosGiveTheirLinesAndTheBatchGoesOn) {
    QStringList photos = CopiedPhotos(2);
    ASSERT_GE(photos.size(), 2) << "mate-backgrounds is not installed";
    QString const corrupt = Put(QStringLiteral("corrupt.jpg"), QByteArray("not a photo at all"));
    QString const vanished = Jpeg(QStringLiteral("vanished.jpg"), 16, 16);
    QList<int> const ids = Queue({photos[0], corrupt, vanished, photos[1]});
    QString const corruptReason = ReadFailure(corrupt);
    ASSERT_FALSE(corruptReason.isEmpty());
    // Removed after it was queued, so the batch meets a photo that existed when it was chosen and
    // is gone when its turn comes.
    ASSERT_TRUE(QFile::remove(vanished));
    QString const vanishedReason = ReadFailure(vanished);

    RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
    delegate.outputLength = 500;
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids), kZkSuccess);
    EXPECT_EQ(delegate.finalMessages,
              QStringLiteral("Unable to load '%1': %2\n").arg(corrupt, corruptReason) +
                  QStringLiteral("Unable to load '%1': %2\n").arg(vanished, vanishedReason));
    // A photo that cannot be loaded gets its "will" but no "finished", so the calls for photos 1
    // and 2 follow each other directly.
    EXPECT_EQ(delegate.calls, QStringList({"begin 4", "will 0", "finished 0 0", "will 1", "will 2",
                                           "will 3", "finished 3 0", "all"}));
    // Photos are not enlarged, so this also needs both sources to be at least 500 pixels on their
    // longer side. The copy's path comes from replacing ".jpg" throughout the source's path, which
    // works as long as no folder in it has that in its name.
    for (QString const& source : photos) {
        QString const copy = QString(source).replace(".jpg", "_film.jpg");
        QSize const size = FileSize(copy);
        EXPECT_EQ(std::max(size.width(), size.height()), 500) << copy.toStdString();
    }
}

// A photo over the size a photo may have is told too large in its line,
// with the limit, not as a file that could not be loaded; in the user's
// language and numbers.
TEST_F(BatchRenderTest, APhotoTooLargeIsToldSoWithTheLimit) {
    QString const huge =
        Put(QStringLiteral("huge.jpg"), WithJpegSize(MakeJpeg(JpegSpec()), 23174, 15450));
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    // The locale is copied when the guard is made, before the loop changes the default, and is put
    // back even if an assertion leaves the test early. The guard is declared after the translator
    // and so runs while that still exists.
    auto const english = qScopeGuard([&german, locale = QLocale()] {
        QCoreApplication::removeTranslator(&german);
        QLocale::setDefault(locale);
    });
    struct Case {
        QLocale::Language language;
        char const* reason;
    } const cases[] = {
        {QLocale::English,
         "The photo is too large: it has 23174 x 15450 pixels (358.04 megapixels), and a photo "
         "of 8 bits per channel may have at most 357.91 megapixels."},
        {QLocale::German,
         "Das Foto ist zu groß: Es hat 23174 x 15450 Pixel (358,04 Megapixel), und ein Foto mit "
         "8 Bit pro Kanal darf höchstens 357,91 Megapixel haben."},
    };
    // English has to come first: once installed, the translator stays until the guard runs at the
    // end of the test.
    for (Case const& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        if (c.language == QLocale::German) QCoreApplication::installTranslator(&german);
        RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
        host.RenderAllImagesWithDelegate(&delegate, Queue({huge}));
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(delegate.finalMessages.toStdString(), QStringLiteral("Unable to load '%1': %2\n")
                                                            .arg(huge, QString::fromUtf8(c.reason))
                                                            .toStdString());
    }
}

// A photo whose XMP metadata is past the bound is told so in its line, in
// the user's language and numbers, and no copy of it is written.
TEST_F(BatchRenderTest, APhotoOfTooMuchMetadataIsToldSoAndNotWritten) {
    QString const photo = Path(QStringLiteral("long.jpg"));
    // 135,000,000 is past the bound of 128 MB even when a megabyte is taken as 1,048,576 bytes,
    // which makes 134,217,728.
    WriteJpegWithLongXmp(photo, 135000000);
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    auto const english = qScopeGuard([&german, locale = QLocale()] {
        QCoreApplication::removeTranslator(&german);
        QLocale::setDefault(locale);
    });
    struct Case {
        QLocale::Language language;
        char const* reason;
    } const cases[] = {
        {QLocale::English,
         "The photo's XMP metadata is too large: it takes 135.2 MB, and a photo may hold at most "
         "128 MB of it."},
        {QLocale::German,
         "Die XMP-Metadaten des Fotos sind zu groß: Sie belegen 135,2 MB, und ein Foto darf "
         "höchstens 128 MB davon haben."},
    };
    for (Case const& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        if (c.language == QLocale::German) QCoreApplication::installTranslator(&german);
        RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
        host.RenderAllImagesWithDelegate(&delegate, Queue({photo}));
        EXPECT_EQ(delegate.finalMessages.toStdString(), QStringLiteral("Unable to load '%1': %2\n")
                                                            .arg(photo, QString::fromUtf8(c.reason))
                                                            .toStdString());
        // The pattern would match long_film.jpg as well, so finding the source alone shows that no
        // copy was left, in whole or in part.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("long*")}, QDir::Files),
                  QStringList{QStringLiteral("long.jpg")});
    }
}

// A photo whose XMP metadata would take far more written out again than it
// takes (namespaces of long names declared around many small descriptions)
// is told so in its line, in the user's language and numbers, and no copy of
// it is written: its metadata is never left out without a word.
TEST_F(BatchRenderTest, APhotoOfMetadataTooLargeToCopyIsToldSoAndNotWritten) {
    std::string extended =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:n=\"http://example.com/" +
        std::string(3000, 'n') + "/\">";
    // The long name is declared once, around all 2000 descriptions. Repeated on each of them, its
    // 3000 letters would come to 6,000,000 bytes, far beyond the 1.3 MB of the message.
    for (int i = 0; i < 2000; ++i) {
        extended += "<rdf:Description rdf:about=\"\"><n:p" + std::to_string(i) + ">1</n:p" +
                    std::to_string(i) + "></rdf:Description>";
    }
    extended += "</rdf:RDF></x:xmpmeta>";
    // The message's 0.1 MB depends on this length, so a change to the text above is caught here
    // first.
    ASSERT_EQ(extended.size(), 136934u);
    JpegSpec spec;
    spec.extendedXmp = extended;
    // The main packet points to the extended one by its GUID. XmpGuid is given the finished text,
    // so extended must not change after this.
    spec.xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
        XmpGuid(extended) + "\"/></rdf:RDF></x:xmpmeta>";
    QString const photo = Put(QStringLiteral("names.jpg"), MakeJpeg(spec));
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    auto const english = qScopeGuard([&german, locale = QLocale()] {
        QCoreApplication::removeTranslator(&german);
        QLocale::setDefault(locale);
    });
    struct Case {
        QLocale::Language language;
        char const* reason;
    } const cases[] = {
        {QLocale::English,
         "The photo's XMP metadata is too large to copy: its 0.1 MB would take more than 1.3 MB "
         "in the copy."},
        {QLocale::German,
         "Die XMP-Metadaten des Fotos sind zu groß zum Kopieren: Ihre 0,1 MB würden in der Kopie "
         "mehr als 1,3 MB belegen."},
    };
    for (Case const& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        if (c.language == QLocale::German) QCoreApplication::installTranslator(&german);
        RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
        host.RenderAllImagesWithDelegate(&delegate, Queue({photo}));
        // The photo itself loads; the refusal comes when its copy is saved. The line therefore
        // says "save" and names the target, not the source.
        EXPECT_EQ(delegate.finalMessages.toStdString(),
                  QStringLiteral("Unable to save '%1': %2\n")
                      .arg(Path(QStringLiteral("names_film.jpg")), QString::fromUtf8(c.reason))
                      .toStdString());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("names*")}, QDir::Files),
                  QStringList{QStringLiteral("names.jpg")});
    }
}

// A photo whose XMP metadata is past a bound no photo's comes near (elements
// nested too deep, an element of too many attributes, or more memory to read
// it than may be taken; too many elements take seconds to make, and are told
// as these are) is told so in its line, in the user's language and numbers,
// and no copy of it is written.
TEST_F(BatchRenderTest, APhotoOfMetadataTooComplexToCopyIsToldSoAndNotWritten) {
    // Ends inside the opening tag of rdf:Description, so that a case can add attributes to that
    // element. Each case then supplies the closing ">" itself, before its content or before tail.
    std::string const head =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\"";
    std::string const tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
    std::string deep = head + ">";
    // 300 levels pass the bound of 256 without counting the elements around them.
    for (int i = 0; i < 300; ++i) deep += "<lab:n>";
    for (int i = 0; i < 300; ++i) deep += "</lab:n>";
    std::string wide = head;
    // 70,000 attributes on one element, against a bound of 65,536.
    for (int i = 0; i < 70000; ++i) wide += " lab:a" + std::to_string(i) + "=\"1\"";
    // A namespace of a long name, which the parser spells out in each attribute.
    std::string spelled =
        head + " xmlns:long=\"http://example.com/" + std::string(8000, 'n') + "/\"";
    // 40,000 attributes stay below the bound of 65,536, so this case can fail on memory alone:
    // 40,000 times the 8000 letters of the name is 320,000,000 bytes, over the 268 MB allowed.
    for (int i = 0; i < 40000; ++i) spelled += " long:a" + std::to_string(i) + "=\"\"";
    struct Case {
        std::string extended;
        char const* english;
        char const* german;
    } const cases[] = {
        {deep + tail, "its elements are nested more than 256 levels deep.",
         "Ihre Elemente sind mehr als 256 Ebenen tief verschachtelt."},
        {wide + ">" + tail, "an element of it has more than 65,536 attributes.",
         "Ein Element darin hat mehr als 65.536 Attribute."},
        {spelled + ">" + tail, "reading it would take more than 268 MB of memory.",
         "Sie zu lesen würde mehr als 268 MB Speicher belegen."},
    };
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    auto const english = qScopeGuard([&german, locale = QLocale()] {
        QCoreApplication::removeTranslator(&german);
        QLocale::setDefault(locale);
    });
    // Each case writes its photo under the same name, complex.jpg, in place of the one before, so
    // the folder should hold that one file after every render.
    for (Case const& c : cases) {
        JpegSpec spec;
        spec.extendedXmp = c.extended;
        spec.xmp =
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
            "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
            "xmpNote:HasExtendedXMP=\"" +
            XmpGuid(c.extended) + "\"/></rdf:RDF></x:xmpmeta>";
        QString const photo = Put(QStringLiteral("complex.jpg"), MakeJpeg(spec));
        for (QLocale::Language const language : {QLocale::English, QLocale::German}) {
            SCOPED_TRACE(c.english);
            QLocale::setDefault(QLocale(language));
            bool const inGerman = language == QLocale::German;
            if (inGerman) QCoreApplication::installTranslator(&german);
            RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
            host.RenderAllImagesWithDelegate(&delegate, Queue({photo}));
            // The line is put together from two translated parts, the general sentence and the
            // detail in place of %1, and both have to be in the chosen language.
            QString const reason =
                inGerman ? QStringLiteral(
                               "Die XMP-Metadaten des Fotos sind zu komplex zum "
                               "Kopieren: %1")
                               .arg(QString::fromUtf8(c.german))
                         : QStringLiteral("The photo's XMP metadata is too complex to copy: %1")
                               .arg(QString::fromUtf8(c.english));
            EXPECT_EQ(delegate.finalMessages.toStdString(),
                      QStringLiteral("Unable to save '%1': %2\n")
                          .arg(Path(QStringLiteral("complex_film.jpg")), reason)
                          .toStdString());
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("complex*")}, QDir::Files),
                      QStringList{QStringLiteral("complex.jpg")});
            // The next case starts with English again, so the translator cannot stay in until the
            // guard runs. After an English pass this does nothing, as none was installed.
            QCoreApplication::removeTranslator(&german);
        }
    }
}

// A cancel during the second photo keeps the first one's copy, reads no
// further photo and still closes the batch.
TEST_F(BatchRenderTest, CancelInTheMiddleKeepsFinishedPhotos) {
    QStringList const photos = CopiedPhotos(3);
    ASSERT_GE(photos.size(), 3) << "mate-backgrounds is not installed";
    // Holds each tile of the second photo until the cancel has reached it.
    TileHook() = [](AbortTester const& abort) {
        while (true) {
            abort.TestThrow();
            QThread::msleep(1);
        }
    };
    RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_film"));
    delegate.outputLength = 300;
    delegate.cancelAt = 1;
    QList<int> const ids = Queue(photos);
    // The hook would hold the first photo too; it is let through by its index.
    auto const hold = TileHook();
    // hold is a copy of the first hook. TileHook returns a reference to the one shared function,
    // so calling through it in here would call this new hook again without end.
    TileHook() = [&delegate, hold](AbortTester const& abort) {
        if (delegate.calls.contains(QStringLiteral("will 1"))) hold(abort);
    };
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids), kZkAborted);
    // The cancelled photo is still finished, with result 1 for aborted, and there is no "will 2".
    // The cancel adds no message of its own.
    EXPECT_EQ(delegate.calls,
              QStringList({"begin 3", "will 0", "finished 0 0", "will 1", "finished 1 1", "all"}));
    EXPECT_EQ(delegate.finalMessages, QString());
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("photo0_film.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("photo1_film.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("photo2_film.jpg"))));
}

// Records the batch's messages and which photo it renders.
class CountingPhotos : public RecordingDelegate {
public:
    // photo belongs to the test and must outlive the delegate, which keeps a reference to it. It
    // is atomic because the delegate writes it while tile hooks read it on pool threads.
    explicit CountingPhotos(std::atomic<int>& photo)
        : RecordingDelegate(nullptr, QString(), "_f"), photo(photo) {}
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override {
        // Set before the base class is called, so the number is right by the time the first tile
        // of the photo asks for it.
        photo = index;
        RecordingDelegate::WillRenderImage(index, path, parameters);
    }
    std::atomic<int>& photo;
};

// A failed render gives its line, no file, and outweighs later successes.
TEST_F(BatchRenderTest, FailedRendersGiveTheirLinesAndTheMostSevereResult) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 64, 48);
    QString const b = Jpeg(QStringLiteral("b.jpg"), 64, 48);
    QString const c = Jpeg(QStringLiteral("c.jpg"), 64, 48);
    std::atomic<int> photo{0};
    // Photo 0 runs out of memory, photo 1 fails in some other way and photo 2 renders. The batch
    // answers kZkOutOfMemory although that came first, so neither the later failure nor the
    // success replaces it.
    TileHook() = [&photo](AbortTester const&) {
        if (photo == 0) throw std::bad_alloc();
        if (photo == 1) throw std::runtime_error("render fault");
    };
    CountingPhotos delegate(photo);
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({a, b, c})), kZkOutOfMemory);
    EXPECT_EQ(delegate.finalMessages,
              QStringLiteral("Ran out of memory while rendering '%1'.\n").arg(a) +
                  QStringLiteral("Failed rendering '%1' due to unknown error.\n").arg(b));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a_f.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b_f.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("c_f.jpg"))));
}

// A render refused for want of memory says why in its photo's line; the
// next photo's line is its own.
TEST_F(BatchRenderTest, ARefusedRenderGivesItsWordsInItsLine) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 64, 48);
    QString const b = Jpeg(QStringLiteral("b.jpg"), 64, 48);
    std::atomic<int> photo{0};
    // Both photos end as out of memory, but by different exceptions: the refusal carries its own
    // words and bad_alloc has none. The second line shows that the words of the first are not
    // carried over.
    TileHook() = [&photo](AbortTester const&) {
        if (photo == 0) throw RenderRefusedException(QStringLiteral("It needs 9 GB."));
        throw std::bad_alloc();
    };
    CountingPhotos delegate(photo);
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({a, b})), kZkOutOfMemory);
    EXPECT_EQ(delegate.finalMessages,
              QStringLiteral("Unable to render '%1': It needs 9 GB.\n").arg(a) +
                  QStringLiteral("Ran out of memory while rendering '%1'.\n").arg(b));
}

// Nothing a delegate throws leaves the engine: the photo counts as failed.
TEST_F(BatchRenderTest, ADelegateThatThrowsFailsOnlyItsPhoto) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 32, 32);
    QString const b = Jpeg(QStringLiteral("b.jpg"), 32, 32);
    RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_f"));
    delegate.throwOnRead = 0;
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({a, b})), kZkFailed);
    // A throwing read is followed by "finished 0 -1", whereas a photo that merely cannot be loaded
    // gets no "finished" at all.
    EXPECT_EQ(delegate.calls,
              QStringList({"begin 2", "will 0", "finished 0 -1", "will 1", "finished 1 0", "all"}));
    EXPECT_EQ(delegate.finalMessages,
              QStringLiteral("Failed rendering '%1' due to unknown error.\n").arg(a));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("b_f.jpg"))));
}

// Three batches that render nothing, each of which answers kZkFailed. They differ in how far the
// engine goes, which the calls show.
TEST_F(BatchRenderTest, RefusedEmptyAndUnreadableBatches) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 16, 16);
    RecordingDelegate refusing(nullptr, QString(), QStringLiteral("_f"));
    refusing.accept = false;
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&refusing, Queue({a})), kZkFailed);
    // A refused batch stops after "begin"; the delegate is not told of an end.
    EXPECT_EQ(refusing.calls, QStringList{"begin 1"});

    RecordingDelegate empty(nullptr, QString(), QStringLiteral("_f"));
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&empty, {}), kZkFailed);
    // An empty batch is begun and closed all the same, without a message.
    EXPECT_EQ(empty.calls, QStringList({"begin 0", "all"}));
    EXPECT_EQ(empty.finalMessages, QString());

    QString const bad = Put(QStringLiteral("bad.jpg"), QByteArray("x"));
    RecordingDelegate unreadable(nullptr, QString(), QStringLiteral("_f"));
    // Load failures alone do not spoil a batch in which other photos render, as the test with the
    // bad photos shows, but here not one photo could be read. The same file queued twice gives two
    // lines.
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&unreadable, Queue({bad, bad})), kZkFailed);
    EXPECT_EQ(unreadable.calls, QStringList({"begin 2", "will 0", "will 1", "all"}));
    EXPECT_EQ(unreadable.finalMessages.count(QStringLiteral("Unable to load")), 2);
}

// A copy that cannot be written gives its line and the batch goes on.
TEST_F(BatchRenderTest, AFailedWriteGivesItsLine) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 16, 16);
    // This folder is not created, so both copies fail at the write. The batch still answers
    // kZkSuccess, because the renders themselves went well and a failed save shows just in its
    // line.
    QString const missing = Path(QStringLiteral("no/such/folder"));
    RecordingDelegate delegate(nullptr, missing, QStringLiteral("_f"));
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({a, a})), kZkSuccess);
    // The messages end with a line break, which would otherwise give an empty third part.
    QStringList const lines = delegate.finalMessages.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Named by the file it was to become, with the system's reason.
    EXPECT_EQ(
        lines[0],
        QStringLiteral("Unable to save '%1/a_f.jpg': No such file or directory").arg(missing));
}

// One filter serves the batch, and every photo renders with its own seed,
// whatever photo is current.
TEST_F(BatchRenderTest, OneFilterRendersEachPhotoWithItsOwnSeed) {
    QString const a = Jpeg(QStringLiteral("a.jpg"), 16, 16);
    QList<int> const ids = Queue({a, a});
    // The two entries share a file but have separate ids, so they can hold seeds of their own,
    // 1000 and 1001. photo is a copy, and the new seed reaches the queue only when it is set back.
    for (int k = 0; k < 2; ++k) {
        ImageInQueue photo = host.GetSourceImageAttributes(ids[k]);
        photo.randomSeed = 1000 + k;
        host.SetSourceImageAttributes(ids[k], photo);
    }
    // With the second photo current, a render that took the current photo's seed would give 1001
    // for the first one too.
    ASSERT_TRUE(host.SetCurrentImage(ids[1], false));
    // The counter is shared by the whole test program and goes on from test to test, so it is
    // cleared right before the batch.
    TestFiltersMade() = 0;
    RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_f"));
    ASSERT_EQ(host.RenderAllImagesWithDelegate(&delegate, ids), kZkSuccess);
    EXPECT_EQ(TestFiltersMade(), 1);
    // Exactly one filter was made since the counter was cleared, so the last one made is the one
    // that rendered both photos, and its snapshots are in queue order.
    auto const& snapshots = LastTestFilter()->probe.snapshots;
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].seed, 1000);
    EXPECT_EQ(snapshots[1].seed, 1001);
    EXPECT_TRUE(snapshots[0].hasParameters);
}

// A photo's large working buffers are kept for the next photo of the batch,
// whose own take their places, and go back to the system when it ends.
TEST_F(BatchRenderTest, APhotosBuffersServeTheNextPhotoAndGoWhenTheBatchEnds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds keep every buffer on the heap";
#endif
    unsigned long const working = 4ul << 20;
    // Each tile takes 4,194,304 bytes and gives them straight back, which leaves a buffer of that
    // size to be kept.
    TileHook() = [working](AbortTester const&) { host_free(host_malloc(working)); };
    QString const a = Jpeg(QStringLiteral("a.jpg"), 16, 16);
    RecordingDelegate delegate(nullptr, QString(), QStringLiteral("_f"));
    ASSERT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue({a, a})), kZkSuccess);
    ASSERT_EQ(delegate.keptAtRead.size(), 2u);
    // The second reading is taken after the first photo has rendered and before the second is
    // read, so the buffer counted here was left by the first.
    EXPECT_GE(delegate.keptAtRead[1], working);
    // Asked once the batch has returned, when not one buffer may still be held.
    EXPECT_EQ(host_kept_bytes(), 0ul);
}

}  // namespace
}  // namespace velmo::test
