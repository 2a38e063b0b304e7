#pragma once

#include "film/BrenlowFilter.h"
#include "pipelines/ColorFilmRenderPipeline.h"

// The Color Film look (filter kind 1) and base of the Velmo look.
class ColorFilm : public BrenlowFilter {
public:
    ColorFilm() = default;

    // Also the name of the folder of its factory settings, and the Velmo look's.
    static QString InternalName() { return QStringLiteral("ColorFilm"); }

    bool Requires_Shape() const override { return false; }
    bool Supports_Grayscale() const override { return false; }
    int GetOutputLayerSupport() const override { return 4; }
    bool OutputIntensityEnabled() const override { return true; }
    char const* GetFilterUniqueString() const override { return "Corvane Velmo Color Film"; }
    // Its own keys, then the common film keys. The layer-list defaults read
    // the factory settings folder, so the live filter object must exist:
    // without one this throws std::logic_error.
    void RegisterParameterTypes() override;
    QString GetInternalFilterName() const override { return InternalName(); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    virtual RenderPipeline<float>& Get32BitRenderPipeline() { return pipelineFloat; }
    // Its three lists, whatever the Film, Lens and Frame gates say.
    bool DrawsLayerList(int listKey, FilterParameters const& parameters) const override;

private:
    ColorFilmRenderPipeline<unsigned char> pipeline8{this};
    ColorFilmRenderPipeline<unsigned short> pipeline16{this};
    ColorFilmRenderPipeline<float> pipelineFloat{this};
};
