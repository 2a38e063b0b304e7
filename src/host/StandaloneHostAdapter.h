#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>
#include <utility>

#include "framework/IHostAdapter.h"
#include "framework/ImageInQueue.h"
#include "host/DisplayCorrection.h"
#include "host/IHostWindow.h"
#include "host/ImageIO.h"
#include "host/ImagePyramid.h"

class IGeneralFilter;

// The host when the program is its own host: the queue of photos the user
// works on with their parameter sets and seeds, the current photo read from
// its file (its pixels served to renders, its result kept for saving), the
// preview pyramid built from its 8-bit form, and the display colour
// correction. The photo is the whole document: one layer, no selection, no
// mask. GUI thread only, except ConvertColor.
class StandaloneHostAdapter : public QObject, public IHostAdapter {
    Q_OBJECT

public:
    StandaloneHostAdapter();
    ~StandaloneHostAdapter() override;

    // Progress and cancel of the running render, through the host window.
    bool CheckAbort() override;
    void UpdateProgress(double fraction) override;

    QString GetGeneralFilterDir() override;
    QString GetSupportFilesDir() override;
    int GetBytesPerChannel() override;
    IntRect GetDocumentArea() override;
    QString GetDocumentName() override;
    IntRect GetLayerArea() override;
    IntRect GetSelectionBoundingBox() override;
    bool MaskExists() override { return false; }
    ZkResult ReadMaskPixels(IntRect const& rect, ZkImageBuffer& mask) override;
    ZkResult ReadInputPixels(ZkImageBuffer& destination) override;
    ZkResult ReadScaledInputPixels(ZkImageBuffer& destination, Vector2<int> const& size,
                                   Interpolation quality) override;
    ZkResult ReadScaledInputPixels(Image<unsigned char>& destination, Vector2<int> const& size,
                                   Interpolation quality) override;
    ZkResult ReadScaledMaskPixels(SingleChannelImage<unsigned char>&,
                                  Vector2<int> const&) override {
        return kZkSuccess;
    }
    ZkResult WriteOutputPixels(ZkImageBuffer const& source) override;
    ZkResult MakeOutput() override;
    PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer> buffer) override;
    WId GetHostWindowID() override;
    QWidget* GetHostWindow() override;
    void ConvertColor(ColorSpace from, short const* in, ColorSpace to, short* out) override;
    int PickColor(ColorSpace& space, short* components) override;
    void GetForegroundColor(ColorSpace& space, short* components) override;
    void GetBackgroundColor(ColorSpace& space, short* components) override;
    bool OutputOnNewLayerAvailable() override { return false; }
    void* AllocateMemoryBlock(unsigned) override { return nullptr; }
    void FreeMemoryBlock(void*) override {}
    bool AutoSelecting() override { return false; }
    bool ApplyingInNewLayer() override { return false; }
    void ColorCorrect(Image<unsigned char>* image, unsigned char* destination) override;
    bool Scripted() override { return false; }

    bool MultipleFiles() override { return queue.size() > 1; }
    int NumberOfFiles() const override { return static_cast<int>(queue.size()); }
    int GetCurrentFile() override { return currentId; }
    bool MoveToNextFile(bool interactive) override;
    bool MoveToPreviousFile() override { return false; }
    bool SetCurrentImage(int id, bool interactive) override;
    void SetParametersMap(int id, FilterParametersMap const& parameters) override;
    FilterParametersMap GetParametersMap(int id) const override;
    int GetRandomSeed(int id) const override;
    bool isStandAlone() override { return true; }
    bool SelectionExists() override { return false; }
    void SetSourceImageAttributes(int id, ImageInQueue const& entry) override;
    ImageInQueue GetSourceImageAttributes(int id) const override;
    std::shared_ptr<ZkImageBuffer> ReadImageOnDisk(QString const& path,
                                                   PixelOrganization& organization,
                                                   int id) override;
    std::shared_ptr<Image<unsigned char> const> OpenPhotoBytes(int id) const override {
        return id == byteImageId && id == currentId ? sourceByteImage : nullptr;
    }
    QList<int> GetAllIDs() override { return queue.keys(); }
    void removeFiles(QList<int>& ids) override;
    void addFiles(QStringList paths) override;
    QObject* GetAsQObject() override { return this; }
    QString GetHostBundleIdentifier() override;
    void SetFilterDialog(QObject const* dialog) override;
    void SetPreviewShare(PreviewShare share) override { previewShare = std::move(share); }
    // What the window's preview takes to show a photo of this size with this
    // set (PreviewShare); 0 without a window.
    std::size_t PreviewShareOf(Vector2<int> const& photo, FilterParametersMap const& look) const {
        return previewShare ? previewShare(photo, look) : 0;
    }

    // Exchanges the first and third byte of every 4-byte pixel.
    static void SwapBytes0and2(QImage& image);

    // Renders every queued photo with its own parameters through the filter
    // and writes each result over its source file; progress and cancel go
    // through the host window, and the collected errorLog is shown at the end.
    // The most severe result of all photos rendered, 0 when none was.
    ZkResult Render(IGeneralFilter* filter);
    // Writes the current photo's rendered pixels over its file; a failure
    // goes to errorLog and leaves the file as it was.
    void SaveCurrentImage();

    // Reads the current photo into a new 8-bit form, then builds its pyramid.
    void LaunchImagePyramidBuilding();

    // Set by the application shell once the main window exists; not owned.
    IHostWindow* hostWindow = nullptr;
    // Lines collected while the queue is rendered without a person waiting.
    QString errorLog;
    // The registered filter dialog; null until one registers.
    QObject const* filterDialog = nullptr;

public slots:
    void BuildImagePyramid() override;
    void DestroyImagePyramid() override;

signals:
    void FilesAdded(QList<int> ids);
    void FilesRemoved(QList<int> ids);

protected:
    // The 8-bit form of the current photo: a view of its pixels that shares
    // them (8-bit photos) or a converted copy (16-bit photos); out is left as
    // it is without a current photo.
    void GetSourceByteImageUnscaled(std::shared_ptr<Image<unsigned char>>& out);

    ImagePyramid pyramid;
    std::shared_ptr<ZkImageBuffer> currentBuffer;
    std::shared_ptr<Image<unsigned char>> sourceByteImage;
    // The photo whose pixels sourceByteImage holds: a photo made current
    // without the window leaves it as it was.
    int byteImageId = -1;
    std::shared_ptr<ImageIO> currentImageIO;
    QMap<int, ImageInQueue> queue;
    int currentId = -1;
    int nextId = 0;

private:
    // Tells the user (interactive) or the log about a photo that could not be read.
    void ShowFileCount(int done);
    // Shows errorLog in a modal dialog over the active window.
    void ShowErrorLog();
    template <class T>
    ZkResult ScaleCurrentPhoto(ZkImageBuffer& destination, Vector2<int> const& size);

    DisplayCorrection displayCorrection;
    PreviewShare previewShare;
};
