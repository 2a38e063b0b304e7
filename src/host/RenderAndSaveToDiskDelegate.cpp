/*
 * Takes a batch through one photo at a time: WillRenderImage notes the path, ReadImage loads that
 * photo, and FinishedRenderingImage writes the rendered result. The calls must come in that order
 * for each photo, because the path and the single ImageIO are shared between them, and the next
 * read would replace what the write still needs. Failures to load, render or save become lines
 * appended to the caller's messages, so one bad photo need not end the batch.
 */
#include "host/RenderAndSaveToDiskDelegate.h"

#include <QFileInfo>
#include <new>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate(ProgressAbortDelegate* progress,
                                                         QString const& folder,
                                                         QString const& suffix)
    : progressDelegate(progress),
      folder(folder),
      suffix(suffix),
      imageFile(std::make_shared<ImageIO>()) {}

// Without a progress delegate the answer is false, so the batch runs on to its end.
bool RenderAndSaveToDiskDelegate::CheckAbort() {
    return progressDelegate && progressDelegate->CheckAbort();
}

void RenderAndSaveToDiskDelegate::UpdateProgress(double fraction) {
    if (progressDelegate) progressDelegate->UpdateProgress(fraction);
}

bool RenderAndSaveToDiskDelegate::BeginRenderingAllImages(QStringList const& paths) {
    imageCount = static_cast<int>(paths.size());
    return true;
}

void RenderAndSaveToDiskDelegate::WillRenderImage(int index, QString const& path,
                                                  FilterParametersMap const&) {
    imageIndex = index;
    sourcePath = path;
}

std::shared_ptr<ZkImageBuffer> RenderAndSaveToDiskDelegate::ReadImage(
    QString& messages, PixelOrganization& organization, IntRect& layer, IntRect& document,
    IntRect& selection) {
    // The outputs are reset before the read, so a photo that fails to load leaves empty areas and
    // not those of the photo before it.
    organization = PixelOrganization(kColorSpaceAny, 0, false, 1, 1);
    layer = document = selection = IntRect();
    try {
        RenderBesides const& render = RenderBesidesThePhoto();
        ImageIO::Besides besides;
        if (render) {
            // Tells the reader what the render needs beside the photo, worked out from the
            // decoding's size and sample width: a 4000 by 3000 photo of 16-bit samples asks with
            // the area 0, 0, 4000, 3000 and 2 bytes. When no such function is set, besides stays
            // empty.
            besides = [&render](PhotoDecoding const& decoding) {
                return render(IntRect(0, 0, int(decoding.width), int(decoding.height)),
                              decoding.channelBytes);
            };
        }
        imageFile->ReadImage(sourcePath, besides, WorkAsked::kPhotoAndLook);
        std::shared_ptr<ZkImageBuffer> buffer = imageFile->InputBuffer();
        // Photos read from files are RGB; the live host may know better.
        organization = pGenFilter && pGenFilter->host
                           ? pGenFilter->host->GetInputOrganization(buffer)
                           : PixelOrganization(kColorSpaceRGB, buffer->channels, false);
        // The photo is its own layer and document and is selected whole, so all three areas are
        // the buffer's bounds.
        layer = document = selection = buffer->bounds;
        return buffer;
    } catch (ImageIOException const& error) {
        messages += QStringLiteral("Unable to load '%1': %2\n").arg(sourcePath, error.message);
    } catch (PhotoRefusedException const& refused) {
        messages += QStringLiteral("Unable to load '%1': %2\n").arg(sourcePath, refused.why);
    } catch (std::bad_alloc const&) {
        messages += QStringLiteral("Unable to load '%1': Ran out of memory.\n").arg(sourcePath);
    } catch (...) {
        messages +=
            QStringLiteral("Unable to load '%1'. Please verify that it is a valid TIFF image.\n")
                .arg(sourcePath);
    }
    // Reached only after one of the handlers above has added its line, so a null buffer comes with
    // its reason in messages.
    return nullptr;
}

void RenderAndSaveToDiskDelegate::FinishedRenderingImage(
    std::shared_ptr<ZkImageBuffer> const& output, ZkResult result, QString& messages) {
    // Only a successful render goes on to the write below. The two failures named here add a line,
    // with the render's own reason where it left one; any other result returns without a line or a
    // file.
    switch (result) {
        case kZkSuccess:
            break;
        case kZkFailed:
            messages += WhyRenderFailed().isEmpty()
                            ? QStringLiteral("Failed rendering '%1' due to unknown error.\n")
                                  .arg(sourcePath)
                            : QStringLiteral("Failed rendering '%1': %2.\n")
                                  .arg(sourcePath, WhyRenderFailed());
            return;
        case kZkOutOfMemory:
            messages +=
                WhyRenderFailed().isEmpty()
                    ? QStringLiteral("Ran out of memory while rendering '%1'.\n").arg(sourcePath)
                    : QStringLiteral("Unable to render '%1': %2\n")
                          .arg(sourcePath, WhyRenderFailed());
            return;
        default:
            return;
    }
    // The message names the file that could not be written and why, in the
    // system's words where it gave them.
    QString const target = GenerateSaveFileFullPath(sourcePath);
    try {
        // Set before the write, so it names this target even when the write throws. A render that
        // did not succeed has returned above and leaves the earlier path in place.
        lastTargetPath = target;
        imageFile->WriteImage(sourcePath, target, output, 0.9f);
    } catch (ImageIOException const& error) {
        messages += QStringLiteral("Unable to save '%1': %2\n")
                        .arg(target, error.detail.isEmpty() ? error.message : error.detail);
    } catch (std::bad_alloc const&) {
        messages += QStringLiteral("Unable to save '%1': Ran out of memory.\n").arg(target);
    } catch (...) {
        messages +=
            QStringLiteral("Unable to save '%1'. Please verify that it is a valid TIFF image.\n")
                .arg(target);
    }
}

QString RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(QString const& source) const {
    QFileInfo const info(source);
    QString const target = folder.isEmpty() ? info.absolutePath() : folder;
    // The suffix goes in at the first dot of the name: with no folder set and the suffix _new,
    // /photos/a.b.tif becomes /photos/a_new.b.tif.
    return target + QLatin1Char('/') + info.baseName() + suffix + QLatin1Char('.') +
           info.completeSuffix();
}

QStringList RenderAndSaveToDiskDelegate::GetInvalidTargetFilenameListFromSourceFilenameList(
    QStringList const& sources) const {
    QStringList existing;
    for (QString const& source : sources) {
        // Asks the same virtual method that the save uses, so a subclass that names its files
        // otherwise has those names checked here too. The answer holds only for the moment of the
        // call, as nothing is reserved on disk.
        QString const target = GenerateSaveFileFullPath(source);
        if (QFileInfo::exists(target)) existing.append(target);
    }
    return existing;
}
