#pragma once

#include "film/ColorFilm.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/VelmoRenderPipeline.h"

// The Velmo look (filter kind 2): Color Film's vocabulary and settings folder
// with pipelines of its own. The Color Film pipelines of its base are built
// with it but never handed out.
class VelmoFilter : public ColorFilm {
public:
    VelmoFilter() = default;

    char const* GetFilterUniqueString() const override { return "Corvane Velmo Velmo"; }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    RenderPipeline<float>& Get32BitRenderPipeline() override { return pipelineFloat; }
    bool DrawsLayerList(int listKey, FilterParameters const& parameters) const override {
        return VelmoDrawsLayerList(parameters, listKey);
    }

private:
    VelmoRenderPipeline<unsigned char> pipeline8{this};
    VelmoRenderPipeline<unsigned short> pipeline16{this};
    VelmoRenderPipeline<float> pipelineFloat{this};
};
