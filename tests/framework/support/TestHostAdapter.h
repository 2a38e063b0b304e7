#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "framework/IHostAdapter.h"

namespace framework_test {

// A host of the tests' own over in-memory buffers. A scaled read copies the
// source when the size is the layer's and fills zeros otherwise; every read
// and write is recorded, and the mask read and block writes answer as told;
// the dialog registration and the colour conversions (copies) are recorded
// too. Called on the rendering thread only.
class TestHostAdapter : public IHostAdapter {
public:
    TestHostAdapter(PixelOrganization organization, IntRect layer, int bytesPerChannel)
        : organization(organization), layer(layer), bytesPerChannel(bytesPerChannel) {}

    std::shared_ptr<ZkImageBuffer> source;
    std::shared_ptr<ZkImageBuffer> result;
    bool hasMask = false;
    // What the mask read and the block writes answer.
    ZkResult maskResult = kZkSuccess;
    ZkResult writeResult = kZkSuccess;
    std::function<bool()> checkAbort;
    std::vector<double> progress;
    std::vector<Vector2<int>> readSizes;
    std::vector<IntRect> readRects;
    std::vector<IntRect> maskReads;
    std::vector<IntRect> writtenBlocks;
    QWidget* window = nullptr;
    QObject const* registeredDialog = nullptr;
    int colorConversions = 0;

    bool CheckAbort() override { return checkAbort && checkAbort(); }
    void UpdateProgress(double fraction) override { progress.push_back(fraction); }
    int GetBytesPerChannel() override { return bytesPerChannel; }
    IntRect GetDocumentArea() override { return layer; }
    IntRect GetLayerArea() override { return layer; }
    IntRect GetSelectionBoundingBox() override { return layer; }
    bool MaskExists() override { return hasMask; }
    ZkResult ReadMaskPixels(IntRect const& rect, ZkImageBuffer&) override {
        maskReads.push_back(rect);
        return maskResult;
    }
    ZkResult ReadScaledInputPixels(ZkImageBuffer& destination, Vector2<int> const& size,
                                   Interpolation) override {
        readSizes.push_back(size);
        readRects.push_back(destination.bounds);
        if (source && size == Vector2<int>(layer.Width(), layer.Height())) {
            destination.CopyFrom(destination.bounds, *source);
        } else if (destination.data) {
            std::memset(
                destination.data, 0,
                static_cast<std::size_t>(destination.rowBytes) * destination.bounds.Height());
        }
        return kZkSuccess;
    }
    ZkResult WriteOutputPixels(ZkImageBuffer const& block) override {
        writtenBlocks.push_back(block.bounds);
        if (writeResult != kZkSuccess) return writeResult;
        if (result) result->CopyFrom(block.bounds, block);
        return kZkSuccess;
    }
    PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer>) override {
        return organization;
    }
    bool AutoSelecting() override { return false; }
    bool ApplyingInNewLayer() override { return false; }
    int GetCurrentFile() override { return 0; }
    int GetRandomSeed(int) const override { return 0; }
    bool isStandAlone() override { return true; }
    QWidget* GetHostWindow() override { return window; }
    void SetFilterDialog(QObject const* dialog) override { registeredDialog = dialog; }
    void ConvertColor(ColorSpace, short const* in, ColorSpace, short* out) override {
        ++colorConversions;
        std::copy(in, in + 4, out);
    }

private:
    PixelOrganization organization;
    IntRect layer;
    int bytesPerChannel;
};

}  // namespace framework_test
