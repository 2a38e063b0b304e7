#pragma once

#include <qwindowdefs.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

#include "framework/FilterParameters.h"
#include "framework/ImageInQueue.h"
#include "framework/ProgressAbortDelegate.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/Vector2.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

class QObject;
class QWidget;
class RenderDelegate;

// The host through which everything that works on a photo reaches it: areas,
// source pixels, masks, the place results go, scaled and colour-corrected
// pixels for the screen, colours, folders, the queue of photos with their
// parameter sets and seeds. Called on the GUI thread only (the render engine
// calls it between stages and from its waiting loop), except ConvertColor,
// which render tasks reach through the colour hook. Rectangles are absolute
// document coordinates; a scaled read maps the whole layer onto the scaled
// document (0, 0)-(size.x, size.y), in whose coordinates the destination lies.
class IHostAdapter : public ProgressAbortDelegate {
public:
    enum Interpolation {
        kHostInterpolateDefault = 0,
        kHostInterpolatePreview = 1,
        kHostInterpolateQuality = 2,
    };

    // Folder of the program's own files.
    virtual QString GetGeneralFilterDir() = 0;
    // Folder of the host's support files; empty when it has none.
    virtual QString GetSupportFilesDir() = 0;
    // 1 or 2 for the current photo.
    virtual int GetBytesPerChannel() = 0;
    virtual IntRect GetDocumentArea() = 0;
    // File name of the current photo without its folder; empty without one.
    virtual QString GetDocumentName() = 0;
    virtual IntRect GetLayerArea() = 0;
    virtual IntRect GetSelectionBoundingBox() = 0;
    virtual bool MaskExists() = 0;
    // Fills a one-channel buffer with the selection coverage (full: 255 or 32768).
    virtual ZkResult ReadMaskPixels(IntRect const& rect, ZkImageBuffer& mask) = 0;
    // Unscaled source pixels over the destination's bounds; pixels outside
    // the photo keep their values.
    virtual ZkResult ReadInputPixels(ZkImageBuffer& destination) = 0;
    // Fills the destination's bounds with the layer resampled onto the scaled
    // document; a size equal to the layer's gives the unscaled pixels.
    virtual ZkResult ReadScaledInputPixels(ZkImageBuffer& destination,
                                           Vector2<int> const& scaledDocumentSize,
                                           Interpolation quality) = 0;
    // The same in 8 bits for the screen; an empty destination is left alone.
    virtual ZkResult ReadScaledInputPixels(Image<unsigned char>& destination,
                                           Vector2<int> const& scaledDocumentSize,
                                           Interpolation quality) = 0;
    virtual ZkResult ReadScaledMaskPixels(SingleChannelImage<unsigned char>& mask,
                                          Vector2<int> const& scaledDocumentSize) = 0;
    // Takes one block of rendered pixels into the current photo's result;
    // -108 when there is no place for it.
    virtual ZkResult WriteOutputPixels(ZkImageBuffer const& source) = 0;
    // Makes the current photo's result before any block is rendered, so that
    // the blocks' room counts it as taken; -108 where the process cannot
    // take it. A host whose result takes no memory of the process has none
    // to make.
    virtual ZkResult MakeOutput() { return kZkSuccess; }
    // Layout of the given buffer, or of the current photo's for an empty pointer.
    virtual PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer> buffer) = 0;
    // 0 without a host window.
    virtual WId GetHostWindowID() = 0;
    // The parent of the filter dialog.
    virtual QWidget* GetHostWindow() = 0;
    // Converts one colour of four components on the 8-bit scale between
    // colour spaces; a pair the host does not convert leaves out unchanged.
    // Keeps no state: render tasks call it while the GUI thread waits.
    virtual void ConvertColor(ColorSpace from, short const* in, ColorSpace to, short* out) = 0;
    // 0 when the user chose a colour (space and components replaced),
    // non-zero when cancelled (nothing changed).
    virtual int PickColor(ColorSpace& space, short* components) = 0;
    virtual void GetForegroundColor(ColorSpace& space, short* components) = 0;
    virtual void GetBackgroundColor(ColorSpace& space, short* components) = 0;
    virtual bool OutputOnNewLayerAvailable() = 0;
    // Null when the host offers no memory of its own.
    virtual void* AllocateMemoryBlock(unsigned size) = 0;
    virtual void FreeMemoryBlock(void* block) = 0;
    virtual bool AutoSelecting() = 0;
    virtual bool ApplyingInNewLayer() = 0;
    // Converts 8-bit pixels for the screen: with a destination of width x
    // height x 4 bytes, alpha first, into it (the image unchanged); with a
    // null destination the image's colour channels in place.
    virtual void ColorCorrect(Image<unsigned char>* image, unsigned char* destination) = 0;
    virtual bool Scripted() = 0;

    // The queue. Ids are given in increasing order and never reused.
    virtual bool MultipleFiles() = 0;
    virtual int NumberOfFiles() const = 0;
    // Id of the current photo, -1 when there is none.
    virtual int GetCurrentFile() = 0;
    virtual bool MoveToNextFile(bool interactive) = 0;
    virtual bool MoveToPreviousFile() = 0;
    // Reads a queued photo's file and makes it current. Interactive: a person
    // waits (failures in a message box, the preview pyramid rebuilt); else
    // failures go to the host's log. False for an id not queued or a file that
    // cannot be read, which then leaves the queue.
    virtual bool SetCurrentImage(int id, bool interactive) = 0;
    // What the window's preview takes to show a photo of the given size with
    // the given parameter set once it is current, told by the window that
    // shows it: an interactive read counts it, with the photo's own set, in
    // the room it asks and in the figure a refusal tells. A host that opens
    // no photo itself has no use for it.
    using PreviewShare =
        std::function<std::size_t(Vector2<int> const& photo, FilterParametersMap const& look)>;
    virtual void SetPreviewShare(PreviewShare /*share*/) {}
    // Keeps the set as the photo's, its numbers held to their keys' ranges
    // (ParameterTypeRegistry::HoldToRanges).
    virtual void SetParametersMap(int id, FilterParametersMap const& parameters) = 0;
    // A default-constructed set for an id that is not queued.
    virtual FilterParametersMap GetParametersMap(int id) const = 0;
    // The photo's per-image seed; 0 for an id that is not queued.
    virtual int GetRandomSeed(int id) const = 0;
    // True when the program is its own host.
    virtual bool isStandAlone() = 0;
    virtual bool SelectionExists() = 0;
    // Replaces a queued photo's whole record, its set held as by
    // SetParametersMap; nothing for an id not queued.
    virtual void SetSourceImageAttributes(int id, ImageInQueue const& entry) = 0;
    // A default record for an id that is not queued.
    virtual ImageInQueue GetSourceImageAttributes(int id) const = 0;
    // A queued photo's file at full size, without making it current; empty
    // (and the photo dropped, the user told) when it cannot be read.
    virtual std::shared_ptr<ZkImageBuffer> ReadImageOnDisk(QString const& path,
                                                           PixelOrganization& organization,
                                                           int id) = 0;
    // The 8-bit pixels of the photo open in the window where `id` is it and
    // they are made (a view of its own, or its 8-bit form), with their
    // layout; none otherwise: a thumbnail of it is fitted from them rather
    // than from its file read again beside them.
    virtual std::shared_ptr<Image<unsigned char> const> OpenPhotoBytes(int /*id*/) const {
        return nullptr;
    }
    // Ascending, which is the order of adding.
    virtual QList<int> GetAllIDs() = 0;
    // Announced with FilesRemoved(QList<int>).
    virtual void removeFiles(QList<int>& ids) = 0;
    // Announced with FilesAdded(QList<int>).
    virtual void addFiles(QStringList paths) = 0;
    // For connecting to FilesAdded and FilesRemoved.
    virtual QObject* GetAsQObject() = 0;
    // Identifier of the host application; empty when there is none.
    virtual QString GetHostBundleIdentifier() = 0;
    // Registers the open filter dialog, whose ForceReloadOfImages() slot runs
    // whenever the preview pyramid of the current photo is complete.
    virtual void SetFilterDialog(QObject const* dialog) = 0;
    virtual void BuildImagePyramid() = 0;
    // Stops a running pyramid build and drops the pyramid.
    virtual void DestroyImagePyramid() = 0;

    // Renders the queued photos of ids, each with its own parameters and
    // seed, and hands each result to the delegate. The most severe result of
    // the photos rendered (an abort ends the batch), or kZkFailed when none was.
    int RenderAllImagesWithDelegate(RenderDelegate* delegate, QList<int> ids);
};
