#pragma once

#include <QString>
#include <mutex>

#include "framework/FilterParameters.h"
#include "imaging/IntRect.h"
#include "imaging/Vector2.h"

template <class T>
class RenderPipeline;

// The abstract base of every image filter: its capabilities, identity,
// parameters and the render pipeline of each pixel depth.
class Filter {
public:
    // The filter's own set: the parameters of its last completed whole-image render.
    FilterParameters parameters;
    // 0 Black and White, 1 Color Film, 2 Velmo; set by whoever creates the filter.
    int filterKind = -1;

    Filter() = default;
    Filter(Filter const&) = delete;
    Filter& operator=(Filter const&) = delete;
    virtual ~Filter() = default;

    virtual bool Draws_Outside() const { return false; }
    virtual bool Requires_Explicit_Selection() const { return false; }
    virtual bool Requires_Shape() const { return true; }
    virtual bool Support_AutoSelecting() const { return false; }
    virtual bool Supports_CMYK() const { return true; }
    virtual bool Supports_Grayscale() const { return true; }
    virtual int PreviewChannelPorts() const { return 1; }
    virtual int MethodToDivideThreadBlocks() { return 0; }
    virtual bool Require_PreRenderFrame_Input_Image(bool, FilterParameters const&,
                                                    FilterParameters const&, IntRect&) const {
        return false;
    }
    virtual bool Supports_Scripting() const { return true; }
    // 3: the preview starts fitted to its window.
    virtual int GetPreviewStartHint() const { return 3; }
    // 0: the filter cannot put its output on a new layer.
    virtual int GetOutputLayerSupport() const { return 0; }
    virtual bool OutputIntensityEnabled() const { return false; }
    // Width and height; zero means no minimum.
    virtual Vector2<int> GetMinimumSelectionSize() const { return {}; }
    // Writes every registered default into the set; keys the registry does
    // not know keep their values.
    virtual void InitializeParameters(FilterParameters& set);
    virtual void OutputAreaDesired(IntRect const& requested, FilterParameters const&,
                                   IntRect& output) {
        output = requested;
    }
    virtual char const* GetFilterUniqueString() const = 0;
    // Registers the filter's keys; every concrete filter ends with
    // RegisterFrameworkParameterTypes().
    virtual void RegisterParameterTypes() = 0;
    // Names the filter's settings folder and settings group.
    virtual QString GetInternalFilterName() const = 0;
    virtual RenderPipeline<unsigned char>& Get8BitRenderPipeline() = 0;
    virtual RenderPipeline<unsigned short>& Get16BitRenderPipeline() = 0;
    // Folder of the user settings of the maker's earlier product.
    virtual QString GetPreviousUserSettingPath() = 0;
    virtual bool HasInPreviewControls() { return false; }
    // Whether a render with these parameters draws the picture-layer list
    // under the key: a list the render leaves aside leaves no picture out.
    virtual bool DrawsLayerList(int /*listKey*/, FilterParameters const& /*parameters*/) const {
        return false;
    }
    // Reads one stored setting, of the current format or the older one
    // without a format version, into parameters: the registered defaults
    // updated from the document. Each problem appends one line to errors.
    // False when reading stopped on an error; what was read before it stays.
    virtual bool UpdateSetting(QString const& settingText, FilterParametersMap& parameters,
                               QString& errors);

    // Registers the keys every filter shares: output layer and intensity (as
    // far as the filter supports them) and the stored-setting description.
    void RegisterFrameworkParameterTypes();

    // Stores a completed whole-image render's parameters as the filter's
    // own; renders through one filter may end at once.
    void KeepRenderedParameters(FilterParameters const& rendered);

private:
    std::mutex renderedLock;
};
