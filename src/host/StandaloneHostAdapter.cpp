#include "host/StandaloneHostAdapter.h"

#include <QDebug>
#include <new>
#include <optional>

#include "framework/ParameterTypeRegistry.h"
#include "host/DecodeRules.h"
#include "host/LoadFailureBox.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageConversion.h"
#include "imaging/PseudoRandomSequence.h"

StandaloneHostAdapter::StandaloneHostAdapter() = default;

// The owner stops the pyramid first; a build still running only holds its own images.
StandaloneHostAdapter::~StandaloneHostAdapter() = default;

void StandaloneHostAdapter::addFiles(QStringList paths) {
    // One sequence per call: photos added together get successive seeds.
    PseudoRandomSequence seeds;
    QList<int> added;
    for (QString const& path : paths) {
        ImageInQueue record;
        record.path = path;
        record.randomSeed = seeds.Random(2147483647);
        queue.insert(nextId, record);
        added << nextId;
        ++nextId;
    }
    emit FilesAdded(added);
}

void StandaloneHostAdapter::removeFiles(QList<int>& ids) {
    QList<int> removed;
    for (int const id : ids) {
        if (queue.remove(id) > 0) removed << id;
    }
    if (!removed.isEmpty()) emit FilesRemoved(removed);
}

// A photo's set is held to the keys' ranges as the queue takes it: the batch
// and its thumbnails render it as it is kept.
void StandaloneHostAdapter::SetParametersMap(int id, FilterParametersMap const& parameters) {
    auto const entry = queue.find(id);
    if (entry == queue.end()) return;
    entry->parameters = parameters;
    ParameterTypeRegistry::single.HoldToRanges(entry->parameters);
}

FilterParametersMap StandaloneHostAdapter::GetParametersMap(int id) const {
    auto const entry = queue.constFind(id);
    return entry != queue.cend() ? entry->parameters : FilterParametersMap();
}

int StandaloneHostAdapter::GetRandomSeed(int id) const {
    auto const entry = queue.constFind(id);
    return entry != queue.cend() ? entry->randomSeed : 0;
}

void StandaloneHostAdapter::SetSourceImageAttributes(int id, ImageInQueue const& entry) {
    auto const record = queue.find(id);
    if (record == queue.end()) return;
    *record = entry;
    ParameterTypeRegistry::single.HoldToRanges(record->parameters);
}

ImageInQueue StandaloneHostAdapter::GetSourceImageAttributes(int id) const {
    return queue.value(id, ImageInQueue());
}

// Asks for the photo after the current one by its position; the current id
// changes only once that photo has been read.
bool StandaloneHostAdapter::MoveToNextFile(bool interactive) {
    if (currentId + 1 >= NumberOfFiles()) return false;
    return SetCurrentImage(currentId + 1, interactive);
}

bool StandaloneHostAdapter::SetCurrentImage(int id, bool interactive) {
    auto const entry = queue.constFind(id);
    if (entry == queue.cend()) return false;
    // The photo the window shows already is not read again beside itself:
    // the room its opening was told it needs is the room it opens in.
    if (interactive && id == currentId && currentImageIO && sourceByteImage) return true;
    QString const path = entry->path;
    FilterParametersMap const look = entry->parameters;
    QString failure;
    std::optional<ImageIOException> readerError;
    bool outOfMemory = false;
    QString whyMemoryShort;
    auto reader = std::make_shared<ImageIO>();
    try {
        // The window holds beside the photo its 8-bit form (a copy of a
        // 16-bit one), that form's pyramid and the preview of its own look:
        // the room told is the room the photo opens and shows in.
        reader->ReadImage(
            path, [this, interactive, &look](PhotoDecoding const& decoding) -> std::size_t {
                if (!interactive) return 0;
                IntRect const bounds(0, 0, int(decoding.width), int(decoding.height));
                return EightBitCopyBytes(decoding) + ImagePyramid::LevelsBytes(bounds, 3) +
                       PreviewShareOf({bounds.Width(), bounds.Height()}, look);
            });
    } catch (ImageIOException const& error) {
        readerError = error;
        failure = tr("Unable to load '%1': %2").arg(path, error.message);
    } catch (PhotoRefusedException const& refused) {
        outOfMemory = true;
        whyMemoryShort = refused.why;
        failure = tr("Unable to load '%1': %2").arg(path, refused.why);
    } catch (std::bad_alloc const&) {
        outOfMemory = true;
        failure = tr("Unable to load '%1': Ran out of memory.").arg(path);
    } catch (...) {
        failure = tr("Unable to load '%1'. Please verify that it is a valid TIFF image.").arg(path);
    }
    if (!failure.isEmpty()) {
        QList<int> gone{id};
        removeFiles(gone);
        // A person reads why in plain words; the logs keep the reader's.
        if (interactive) {
            qWarning().noquote() << failure;
            LoadFailureBox::Show(LoadFailureBox::Text(path, readerError ? &*readerError : nullptr,
                                                      outOfMemory, whyMemoryShort),
                                 filterDialog);
        } else {
            errorLog += failure + QLatin1Char('\n');
        }
        return false;
    }
    currentId = id;
    // Level 0 of the pyramid may view the current pixels.
    DestroyImagePyramid();
    currentImageIO = std::move(reader);
    currentBuffer = currentImageIO->InputBuffer();
    if (interactive) LaunchImagePyramidBuilding();
    return true;
}

void StandaloneHostAdapter::GetSourceByteImageUnscaled(std::shared_ptr<Image<unsigned char>>& out) {
    if (!currentBuffer) return;
    PixelOrganization const layout = GetInputOrganization(nullptr);
    IntRect const area = GetLayerArea();
    if (currentBuffer->channelBytes == 1) {
        // The view shares the photo's pixels, so it never outlives them.
        std::shared_ptr<ZkImageBuffer> const pixels = currentBuffer;
        out = std::shared_ptr<Image<unsigned char>>(
            new Image<unsigned char>(layout, *pixels),
            [pixels](Image<unsigned char>* view) { delete view; });
    } else if (currentBuffer->channelBytes == 2) {
        auto converted = std::make_shared<Image<unsigned char>>(layout, area);
        Image<unsigned short> const wide(layout, *currentBuffer);
        ZkImageUtils::CopyRegionToByte<unsigned short>(wide, *converted, area);
        out = std::move(converted);
    }
}

void StandaloneHostAdapter::LaunchImagePyramidBuilding() {
    GetSourceByteImageUnscaled(sourceByteImage);
    byteImageId = currentId;
    BuildImagePyramid();
}

void StandaloneHostAdapter::BuildImagePyramid() {
    if (!sourceByteImage) return;
    std::shared_ptr<SingleChannelImage<unsigned char>> noMask;
    pyramid.initialize(sourceByteImage, noMask);
}

void StandaloneHostAdapter::DestroyImagePyramid() {
    pyramid.clear();
}

void StandaloneHostAdapter::SetFilterDialog(QObject const* dialog) {
    filterDialog = dialog;
    connect(&pyramid, SIGNAL(PyramidCompleted()), dialog, SLOT(ForceReloadOfImages()));
}
