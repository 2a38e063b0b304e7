#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "framework/FilterParameters.h"
#include "framework/ProgressAbortDelegate.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

// What a batch render (IHostAdapter::RenderAllImagesWithDelegate) asks of its
// caller: the pixels of each photo and what to do with each result. Progress
// and cancel reach the render of every photo through the two operations of
// ProgressAbortDelegate. messages is the batch's running message text, empty
// at the start; a delegate appends one line per photo that failed.
class RenderDelegate : public ProgressAbortDelegate {
public:
    ~RenderDelegate() override = default;

    // The source paths of all photos in list order; false cancels the batch.
    virtual bool BeginRenderingAllImages(QStringList const& paths) = 0;
    // The photo about to be read; index is its place in the list.
    virtual void WillRenderImage(int index, QString const& path,
                                 FilterParametersMap const& parameters) = 0;
    // Reads the announced photo and fills its layout and rectangles; an empty
    // pointer skips the photo. The pixels are the batch's from then on: it may
    // render over them, so nothing else may read them.
    virtual std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages,
                                                     PixelOrganization& organization,
                                                     IntRect& layer, IntRect& document,
                                                     IntRect& selection) = 0;
    // The longest side the output may have; below 1 keeps the size. A photo
    // is never enlarged.
    virtual int GetOutputLength() const { return 0; }
    // output is empty when the photo could not be rendered at all.
    virtual void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output,
                                        ZkResult result, QString& messages) = 0;
    virtual void FinishedRenderingAllImages(QString const& messages) = 0;

    // Why the render that just ended failed, in words its user is told,
    // where the render gave them; empty otherwise. The batch tells it before
    // FinishedRenderingImage.
    QString const& WhyRenderFailed() const { return whyRenderFailed; }
    void TellWhyRenderFailed(QString words) { whyRenderFailed = std::move(words); }

    // What the render of the photo about to be read takes beside its pixels
    // at the least, by their upright bounds and sample width, where the batch
    // counts it (none otherwise): ReadImage refuses a photo the process has
    // no room to render before it is decoded, with the figure of both.
    using RenderBesides = std::function<std::size_t(IntRect const& bounds, int channelBytes)>;
    void CountRenderBesides(RenderBesides count) { renderBesides = std::move(count); }
    RenderBesides const& RenderBesidesThePhoto() const { return renderBesides; }

private:
    QString whyRenderFailed;
    RenderBesides renderBesides;
};
