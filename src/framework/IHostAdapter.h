#pragma once

#include <memory>

#include "framework/ProgressAbortDelegate.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/Vector2.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

class QObject;
class QWidget;

// The host through which a filter reaches the photo it works on: areas,
// source pixels, masks, the place results go, and the photo's seed. Called on
// the GUI thread only, never from render tasks (except ConvertColor). Rectangles are absolute
// document coordinates; a scaled read maps the whole layer onto the scaled
// document (0, 0)-(size.x, size.y), in whose coordinates the destination lies.
class IHostAdapter : public ProgressAbortDelegate {
public:
    enum Interpolation {
        kHostInterpolateDefault = 0,
        kHostInterpolatePreview = 1,
        kHostInterpolateQuality = 2,
    };

    // 1 or 2 for the current photo.
    virtual int GetBytesPerChannel() = 0;
    virtual IntRect GetDocumentArea() = 0;
    virtual IntRect GetLayerArea() = 0;
    virtual IntRect GetSelectionBoundingBox() = 0;
    virtual bool MaskExists() = 0;
    // Fills a one-channel buffer with the selection coverage (full: 255 or 32768).
    virtual ZkResult ReadMaskPixels(IntRect const& rect, ZkImageBuffer& mask) = 0;
    // Fills the destination's bounds with the layer resampled onto the scaled
    // document; a size equal to the layer's gives the unscaled pixels.
    virtual ZkResult ReadScaledInputPixels(ZkImageBuffer& destination,
                                           Vector2<int> const& scaledDocumentSize,
                                           Interpolation quality) = 0;
    // Takes one block of rendered pixels into the current photo's result.
    virtual ZkResult WriteOutputPixels(ZkImageBuffer const& source) = 0;
    // Layout of the given buffer, or of the current photo's for an empty pointer.
    virtual PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer> buffer) = 0;
    virtual bool AutoSelecting() = 0;
    virtual bool ApplyingInNewLayer() = 0;
    // Id of the current photo, -1 when there is none.
    virtual int GetCurrentFile() = 0;
    // The photo's per-image seed; 0 for an id that is not queued.
    virtual int GetRandomSeed(int id) const = 0;
    // True when the program is its own host.
    virtual bool isStandAlone() = 0;
    // The parent of the filter dialog.
    virtual QWidget* GetHostWindow() = 0;
    // Registers the open filter dialog, which reloads its images whenever
    // the host has prepared the current photo anew.
    virtual void SetFilterDialog(QObject const* dialog) = 0;
    // Converts one colour of four components on the 8-bit scale between
    // colour spaces; a pair the host does not convert leaves out unchanged.
    // Keeps no state: render tasks call it while the GUI thread waits.
    virtual void ConvertColor(ColorSpace from, short const* in, ColorSpace to, short* out) = 0;
};
