/*
 * Ties the black-and-white look to its rendering: the filter describes itself through constant
 * answers and hands out one of the three pipelines it owns, by sample type, each built with a
 * pointer back to the filter.
 */
#pragma once

#include "film/BrenlowFilter.h"
#include "pipelines/BlackAndWhiteRenderPipeline.h"

// The Black and White film look (filter kind 0).
class BlackAndWhite : public BrenlowFilter {
public:
    BlackAndWhite() = default;

    bool Requires_Shape() const override { return false; }
    int GetOutputLayerSupport() const override { return 4; }
    bool OutputIntensityEnabled() const override { return true; }
    char const* GetFilterUniqueString() const override { return "Corvane Velmo Black and White"; }
    // Its own keys, then the common film keys.
    void RegisterParameterTypes() override;
    QString GetInternalFilterName() const override { return QStringLiteral("BlackAndWhite"); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    virtual RenderPipeline<float>& Get32BitRenderPipeline() { return pipelineFloat; }

private:
    // These initializers run after the BrenlowFilter base is built but before this object is
    // complete, so a pipeline's constructor can rely on the base part only.
    BlackAndWhiteRenderPipeline<unsigned char> pipeline8{this};
    BlackAndWhiteRenderPipeline<unsigned short> pipeline16{this};
    BlackAndWhiteRenderPipeline<float> pipelineFloat{this};
};
