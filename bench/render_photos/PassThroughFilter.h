/*
 * Copies the input photo to the output through a one-stage pipeline, once for 8-bit and once for
 * 16-bit samples. The pipeline makes its stage, the stage cuts the area into tile tasks, and each
 * task copies the pixels inside its own tile's bounds. Input and output coordinates are the same
 * throughout, and the stage's answers about what it reads and writes rest on that.
 */
#pragma once

#include "framework/Filter.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "imaging/ImageCopying.h"

// A filter that hands the photo back unchanged, in parallel tiles as a film
// look would, so the figures show what the batch costs around the looks.
namespace render_photos {

template <class T>
class CopyTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;
    void Process() override {
        // A task may hold no tile image; it then has nothing to write, and the dereferences below
        // would fail.
        if (!this->tileImage) return;
        ZkImageUtils::CopyRegion<T>(*this->parameters->input, *this->tileImage,
                                    this->tileImage->Bounds());
    }
};

template <class T>
class CopyStage : public RenderStage<T> {
public:
    using RenderStage<T>::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override {
        return MakeTileTasks<CopyTask<T>>(this, threads, parameters);
    }
    void InputAreaDesired(IntRect const& block, IntRect const&, RenderParameters<T> const*,
                          Vector2<int>&, IntRect& inputRect) override {
        // The block itself with no margin, as a copy needs no neighbouring pixels.
        inputRect = block;
    }
    typename RenderStage<T>::Writes OutputWrites() const override {
        // True because Process fills the whole bounds of its tile; a task that skipped pixels
        // would have to answer otherwise.
        return RenderStage<T>::Writes::kEveryPixel;
    }
    bool ReadsOnlyWhereItWrites(RenderRecord<T> const*) const override { return true; }
};

template <class T>
class CopyPipeline : public RenderPipeline<T> {
public:
    explicit CopyPipeline(Filter* filter) : RenderPipeline<T>(filter) {
        this->stages.push_back(std::make_shared<CopyStage<T>>(this));
    }
};

class PassThroughFilter : public Filter {
public:
    // Beside the three looks (0, 1, 2).
    static constexpr int kKind = 100;

    char const* GetFilterUniqueString() const override { return "Tarnwick Pass Through"; }
    void RegisterParameterTypes() override { RegisterFrameworkParameterTypes(); }
    QString GetInternalFilterName() const override { return QStringLiteral("PassThrough"); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    QString GetPreviousUserSettingPath() override { return QString(); }

private:
    // Both pipelines receive a pointer to a filter still under construction, pipeline8 before
    // pipeline16 by order of declaration.
    CopyPipeline<unsigned char> pipeline8{this};
    CopyPipeline<unsigned short> pipeline16{this};
};

}  // namespace render_photos
