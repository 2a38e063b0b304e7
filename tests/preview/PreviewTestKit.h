#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/TestHostAdapter.h"
#include "imaging/Image.h"
#include "imaging/RenderException.h"
#include "imaging/ScaleImage.h"
#include "support/WaitUntil.h"

// A host over an in-memory photo with real scaled reads, and a small look of
// the tests' own whose stages record what they were given and fail or dawdle
// on request.
namespace preview_test {

inline PixelOrganization Rgb() {
    return PixelOrganization(kColorSpaceRGB, 3, false);
}

// Serves the photo scaled with the windowed sinc (or nearest neighbour, for
// the cheap geometry tests); swaps red and blue when colour correcting, so
// that the correction shows. The next scaled reads can be told to fail.
class PreviewHost : public framework_test::TestHostAdapter {
public:
    explicit PreviewHost(std::shared_ptr<Image<unsigned char>> photo)
        : TestHostAdapter(Rgb(), photo->Bounds(), 1), photo(std::move(photo)) {}

    ZkResult ReadScaledInputPixels(Image<unsigned char>& destination, Vector2<int> const& size,
                                   Interpolation) override {
        ++scaledReads;
        scaledReadRects.push_back(destination.Bounds());
        if (failReadsWith != kZkSuccess) return failReadsWith;
        if (destination.Bounds().IsEmpty()) return kZkSuccess;
        ZkImageUtils::ScaleImage<unsigned char>(
            destination, *photo, photo->Bounds(), IntRect(0, 0, size.x, size.y),
            nearest ? ZkImageUtils::kInterpolateNearestNeighbor : ZkImageUtils::kInterpolateSinc);
        return kZkSuccess;
    }
    void ColorCorrect(Image<unsigned char>* image, unsigned char*) override {
        IntRect const b = image->Bounds();
        correctedPixels += static_cast<long>(b.Width()) * b.Height();
        if (!swapOnCorrect) return;
        for (int y = b.top; y < b.bottom; ++y) {
            unsigned char* p = image->At(b.left, y);
            for (int x = b.left; x < b.right; ++x, p += image->pixelStep) std::swap(p[0], p[2]);
        }
    }
    int GetRandomSeed(int) const override { return 1234; }

    std::shared_ptr<Image<unsigned char>> photo;
    bool nearest = false;
    bool swapOnCorrect = true;
    ZkResult failReadsWith = kZkSuccess;
    int scaledReads = 0;
    std::vector<IntRect> scaledReadRects;
    long correctedPixels = 0;
};

// What the stages of the recording look were last given, and the order in
// which renders of the two tiles ran.
struct Recorder {
    std::mutex lock;
    std::vector<int> renderModes;  // one per render, at its first stage
    double downscale = 0;
    IntRect scaledLayer;
    IntRect scaledSelection;
    int seed = 0;
    // The record's threads, and those the stage was asked for tasks on.
    int threads = 0;
    int threadsAsked = 0;
    std::atomic<int> activeTasks[3] = {0, 0, 0};
    std::atomic<bool> overlapped{false};
    // Rows finished once the cancel was set, and all rows finished.
    std::atomic<int> rowsAfterCancel{0};
    std::atomic<int> rowsDone{0};
    // Runs on the GUI thread when a stage cuts its tasks.
    std::function<void(int stage)> onDivide;
};

inline Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

// Keys of the recording look: a failure code the last stage's tasks end with
// (-1, -108, or one of the two below), a pause per row in milliseconds, and
// whether the stages write the left half of the output only.
inline constexpr int kFailKey = "Tfal"_key;
// The last stage's tasks refuse the render for want of memory, or fail it,
// with these words; or the first stage's refuse it, as a render's set-up
// refuses one whose layer pictures do not fit.
inline constexpr int kRefuseCode = -1001;
inline constexpr int kFailWithWordsCode = -1002;
inline constexpr int kRefuseFirstCode = -1003;
inline QString const kRefusalWords = QStringLiteral(
    "The look needs 9.9 GB of memory at this photo's size, and the computer has only 1.2 GB free.");
inline QString const kFailureWords =
    QStringLiteral("layer file [leak.png] is damaged: it cannot be read to its end");
// The last stage's tasks fail the render as one whose file was written
// while it read it: with the words of kChangingWordsKey, naming the file of
// kChangingFileKey.
inline constexpr int kFailChangingCode = -1004;
inline constexpr int kChangingFileKey = "Tcfl"_key;
inline constexpr int kChangingWordsKey = "Tcfw"_key;
inline constexpr int kRowPauseKey = "Trow"_key;
inline constexpr int kLeftHalfKey = "Tlft"_key;

// Inverts its square, row by row, polling the cancel once per row.
class InvertTask : public TileRenderStageTask<unsigned char> {
public:
    InvertTask(RenderStage<unsigned char>* stage, RenderParameters<unsigned char>* p, bool last)
        : TileRenderStageTask(stage, p), last(last) {}

    void Process() override {
        Recorder& r = TheRecorder();
        int const mode = parameters->renderMode == 1 ? 1 : 2;
        if (r.activeTasks[3 - mode].load() > 0) r.overlapped = true;
        ++r.activeTasks[mode];
        struct Leave {
            std::atomic<int>& n;
            ~Leave() { --n; }
        } leave{r.activeTasks[mode]};
        int const fail = parameters->parameters->GetParameter<int>(kFailKey);
        if (last && fail == -108) throw std::bad_alloc();
        if (last && fail == -1) throw std::runtime_error("failed");
        if (fail == (last ? kRefuseCode : kRefuseFirstCode)) {
            throw RenderRefusedException(kRefusalWords);
        }
        if (last && fail == kFailWithWordsCode) throw RenderFailure(kFailureWords);
        if (last && fail == kFailChangingCode) {
            throw RenderFailure(parameters->parameters->GetParameter<QString>(kChangingWordsKey),
                                parameters->parameters->GetParameter<QString>(kChangingFileKey));
        }
        int const pause = parameters->parameters->GetParameter<int>(kRowPauseKey);
        if (!tileImage) return;
        IntRect b = tileImage->Bounds();
        if (parameters->parameters->GetParameter<bool>(kLeftHalfKey)) {
            IntRect const output = parameters->output->Bounds();
            b.right = std::min(b.right, output.left + output.Width() / 2);
            if (b.IsEmpty()) return;
        }
        for (int y = b.top; y < b.bottom; ++y) {
            parameters->abortTester->TestThrow();
            if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            unsigned char const* in = parameters->input->At(b.left, y);
            unsigned char* out = tileImage->At(b.left, y);
            for (int i = 0; i < b.Width() * 3; ++i)
                out[i] = static_cast<unsigned char>(255 - in[i]);
            if (parameters->abortTester->Test()) ++r.rowsAfterCancel;
            ++r.rowsDone;
            if (progress) progress->Update(double(y - b.top + 1) / b.Height());
        }
    }

private:
    bool last;
};

// The first stage inverts, the second inverts back and again: the result is
// the inverted source (where they write).
class InvertStage : public RenderStage<unsigned char> {
public:
    InvertStage(RenderPipeline<unsigned char>* p, int index, bool last)
        : RenderStage(p), index(index), last(last) {}

    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
        int threads, RenderParameters<unsigned char>* p) override {
        Recorder& r = TheRecorder();
        {
            std::lock_guard<std::mutex> hold(r.lock);
            if (index == 0) r.renderModes.push_back(p->renderMode);
            r.downscale = p->downscale;
            r.scaledLayer = p->scaledLayerRect;
            r.scaledSelection = p->scaledSelectionRect;
            r.seed = p->seed;
            r.threads = p->threads;
            r.threadsAsked = threads;
        }
        if (r.onDivide) r.onDivide(index);
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> tasks;
        for (IntRect const& square : p->output->Bounds().DivideIntoSquares(threads)) {
            auto task = std::make_shared<InvertTask>(this, p, last);
            if (!square.IsEmpty())
                task->tileImage = std::make_shared<Image<unsigned char>>(*p->output, square);
            tasks.push_back(task);
        }
        return tasks;
    }
    // The whole source, which the stage reads as it is.
    void InputAreaDesired(IntRect const&, IntRect const&, RenderParameters<unsigned char> const* p,
                          Vector2<int>&, IntRect& input) override {
        input = p->scaledLayerRect;
    }

private:
    int index;
    bool last;
};

class RecordingLook : public Filter {
public:
    static constexpr int kKind = 97;

    RecordingLook() {
        pipeline8.stages.push_back(std::make_shared<InvertStage>(&pipeline8, 0, false));
        pipeline8.stages.push_back(std::make_shared<InvertStage>(&pipeline8, 1, true));
    }
    char const* GetFilterUniqueString() const override { return "Tarnwick Test Recording"; }
    void RegisterParameterTypes() override {
        ParameterTypeRegistry::single.AddParameter(kFailKey, QMetaType::Int, 0, "Fail");
        ParameterTypeRegistry::single.AddParameter(kRowPauseKey, QMetaType::Int, 0, "Row Pause");
        ParameterTypeRegistry::single.AddParameter(kChangingFileKey, QMetaType::QString, QString(),
                                                   "Changing File");
        ParameterTypeRegistry::single.AddParameter(kChangingWordsKey, QMetaType::QString, QString(),
                                                   "Changing Words");
        ParameterTypeRegistry::single.AddParameter(kLeftHalfKey, QMetaType::Bool, false,
                                                   "Left Half");
        RegisterFrameworkParameterTypes();
    }
    QString GetInternalFilterName() const override { return QStringLiteral("Recording"); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    QString GetPreviousUserSettingPath() override { return QString(); }

private:
    RenderPipeline<unsigned char> pipeline8{this};
    RenderPipeline<unsigned short> pipeline16{this};
};

inline void RegisterRecordingLook() {
    GeneralFilter::RegisterFilterKind(RecordingLook::kKind,
                                      [] { return std::make_shared<RecordingLook>(); });
}

// A photo of the given size with a smooth pattern.
inline std::shared_ptr<Image<unsigned char>> GradientPhoto(int width, int height) {
    auto photo = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y) {
        unsigned char* p = photo->At(0, y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<unsigned char>((x + y) % 256);
        }
    }
    return photo;
}

using velmo::test::WaitUntil;

// A live filter object of the kind over a host of the given photo.
class LivePreview {
public:
    LivePreview(std::shared_ptr<Image<unsigned char>> photo, int kind) : host(std::move(photo)) {
        RegisterRecordingLook();
        scope.emplace(QString(), kind);
        scope->live->host = &host;
        Recorder& r = TheRecorder();
        std::lock_guard<std::mutex> hold(r.lock);
        r.renderModes.clear();
        r.onDivide = nullptr;
        r.overlapped = false;
        r.rowsAfterCancel = 0;
        r.rowsDone = 0;
    }
    ~LivePreview() { TheRecorder().onDivide = nullptr; }

    FilterParameters& Parameters() { return scope->live->currentParameters; }

    PreviewHost host;
    std::optional<framework_test::LiveFilterScope> scope;
};

}  // namespace preview_test
