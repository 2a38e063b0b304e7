/*
 * Stands in for the host application during a render, with plain public fields in place of files
 * and windows. A test sets the answers and the buffers first, hands the adapter to the code under
 * test, and afterwards reads what was recorded. Pixels go from source through the scaled read to
 * the caller, and come back through the block writes into result. Calls are noted before their
 * answer is chosen, so refused ones show up in the records too.
 */
#pragma once

#include <algorithm>
#include <atomic>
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

    // May stay null, in which case scaled reads give zeros even at the layer's own size.
    std::shared_ptr<ZkImageBuffer> source;
    // May stay null when a test needs just the bounds of the written blocks. When set, it has to
    // cover the blocks written, since each is copied to its own bounds.
    std::shared_ptr<ZkImageBuffer> result;
    bool hasMask = false;
    // What the mask read and the block writes answer.
    ZkResult maskResult = kZkSuccess;
    ZkResult writeResult = kZkSuccess;
    // What making the result answers, and how often it was asked.
    ZkResult outputResult = kZkSuccess;
    int outputsMade = 0;
    std::function<bool()> checkAbort;
    std::vector<double> progress;
    std::vector<Vector2<int>> readSizes;
    std::vector<IntRect> readRects;
    std::vector<IntRect> maskReads;
    std::vector<IntRect> writtenBlocks;
    QWidget* window = nullptr;
    // Kept as an address to compare with; the adapter neither uses nor owns the dialog.
    QObject const* registeredDialog = nullptr;
    // Render tasks convert their colours at the same time.
    std::atomic<int> colorConversions{0};

    // The function is tested before the call, because calling an empty std::function throws. With
    // none set, the host does not cancel.
    bool CheckAbort() override { return checkAbort && checkAbort(); }
    // Counts the failed attempts as well, so a test can tell one refusal from repeated asking.
    ZkResult MakeOutput() override {
        ++outputsMade;
        return outputResult;
    }
    void UpdateProgress(double fraction) override { progress.push_back(fraction); }
    int GetBytesPerChannel() override { return bytesPerChannel; }
    IntRect GetDocumentArea() override { return layer; }
    IntRect GetLayerArea() override { return layer; }
    // The selection box is the whole layer, in keeping with SelectionExists answering false.
    IntRect GetSelectionBoundingBox() override { return layer; }
    bool MaskExists() override { return hasMask; }
    // Leaves the buffer as the caller passed it, even when maskResult is kZkSuccess.
    ZkResult ReadMaskPixels(IntRect const& rect, ZkImageBuffer&) override {
        maskReads.push_back(rect);
        return maskResult;
    }
    ZkResult ReadScaledInputPixels(ZkImageBuffer& destination, Vector2<int> const& size,
                                   Interpolation) override {
        readSizes.push_back(size);
        readRects.push_back(destination.bounds);
        // With a layer of 400 x 300, a read at 400 x 300 copies and one at 200 x 150 gives zeros.
        // The copy is limited to destination.bounds, so a caller may read the layer in parts.
        if (source && size == Vector2<int>(layer.Width(), layer.Height())) {
            destination.CopyFrom(destination.bounds, *source);
        } else if (destination.data) {
            // Clears whole rows of rowBytes, any padding included. The cast comes before the
            // multiplication, so the byte count of a large buffer is worked out in size_t and not
            // in int.
            std::memset(
                destination.data, 0,
                static_cast<std::size_t>(destination.rowBytes) * destination.bounds.Height());
        }
        return kZkSuccess;
    }
    ZkResult WriteOutputPixels(ZkImageBuffer const& block) override {
        writtenBlocks.push_back(block.bounds);
        // The refusal comes after the bounds are noted and before the copy, so result keeps its
        // former pixels.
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
    // Ignores both colour spaces and copies four values, so in and out must each have room for
    // four shorts.
    void ConvertColor(ColorSpace, short const* in, ColorSpace, short* out) override {
        ++colorConversions;
        std::copy(in, in + 4, out);
    }

    // What the render engine and the live filter object never ask here.
    QString GetGeneralFilterDir() override { return QString(); }
    QString GetSupportFilesDir() override { return QString(); }
    QString GetDocumentName() override { return QString(); }
    // The pixel reads not expected here fail instead of reporting success over an untouched
    // buffer, so a caller that did ask would notice.
    ZkResult ReadInputPixels(ZkImageBuffer&) override { return kZkFailed; }
    ZkResult ReadScaledInputPixels(Image<unsigned char>&, Vector2<int> const&,
                                   Interpolation) override {
        return kZkFailed;
    }
    ZkResult ReadScaledMaskPixels(SingleChannelImage<unsigned char>&,
                                  Vector2<int> const&) override {
        return kZkFailed;
    }
    WId GetHostWindowID() override { return 0; }
    int PickColor(ColorSpace&, short*) override { return 1; }
    void GetForegroundColor(ColorSpace&, short*) override {}
    void GetBackgroundColor(ColorSpace&, short*) override {}
    bool OutputOnNewLayerAvailable() override { return false; }
    void* AllocateMemoryBlock(unsigned) override { return nullptr; }
    void FreeMemoryBlock(void*) override {}
    void ColorCorrect(Image<unsigned char>*, unsigned char*) override {}
    bool Scripted() override { return false; }
    bool MultipleFiles() override { return false; }
    // Agrees with GetCurrentFile and GetAllIDs: one file, whose id is 0, and no move to another.
    int NumberOfFiles() const override { return 1; }
    bool MoveToNextFile(bool) override { return false; }
    bool MoveToPreviousFile() override { return false; }
    bool SetCurrentImage(int, bool) override { return false; }
    void SetParametersMap(int, FilterParametersMap const&) override {}
    FilterParametersMap GetParametersMap(int) const override { return {}; }
    bool SelectionExists() override { return false; }
    void SetSourceImageAttributes(int, ImageInQueue const&) override {}
    ImageInQueue GetSourceImageAttributes(int) const override { return {}; }
    std::shared_ptr<ZkImageBuffer> ReadImageOnDisk(QString const&, PixelOrganization&,
                                                   int) override {
        return nullptr;
    }
    QList<int> GetAllIDs() override { return {0}; }
    void removeFiles(QList<int>&) override {}
    void addFiles(QStringList) override {}
    QObject* GetAsQObject() override { return nullptr; }
    QString GetHostBundleIdentifier() override { return QString(); }
    void BuildImagePyramid() override {}
    void DestroyImagePyramid() override {}

private:
    PixelOrganization organization;
    IntRect layer;
    int bytesPerChannel;
};

}  // namespace framework_test
