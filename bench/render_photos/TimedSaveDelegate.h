#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "host/RenderAndSaveToDiskDelegate.h"

namespace render_photos {

// The save delegate that times each photo's decode, render and encode and
// prints them, and can write the copies in another format than the source's.
class TimedSaveDelegate : public RenderAndSaveToDiskDelegate {
public:
    TimedSaveDelegate(QString const& folder, int outputLength, QString const& format)
        : RenderAndSaveToDiskDelegate(nullptr, folder, QStringLiteral("_render")),
          outputLength(outputLength),
          format(format) {}

    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override {
        clock.start();
        auto buffer = RenderAndSaveToDiskDelegate::ReadImage(messages, organization, layer,
                                                             document, selection);
        decodeMs = clock.nsecsElapsed() / 1e6;
        if (buffer) {
            width = buffer->bounds.Width();
            height = buffer->bounds.Height();
        }
        clock.start();
        return buffer;
    }
    int GetOutputLength() const override { return outputLength; }
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override {
        double const renderMs = clock.nsecsElapsed() / 1e6;
        clock.start();
        RenderAndSaveToDiskDelegate::FinishedRenderingImage(output, result, messages);
        double const encodeMs = clock.nsecsElapsed() / 1e6;
        int const outWidth = output ? output->bounds.Width() : 0;
        int const outHeight = output ? output->bounds.Height() : 0;
        std::printf(
            "%s  %dx%d -> %dx%d  result %d  decode %.1f ms  render %.1f ms  encode %.1f ms\n",
            qPrintable(QFileInfo(sourcePath).fileName()), width, height, outWidth, outHeight,
            static_cast<int>(result), decodeMs, renderMs, encodeMs);
        std::fflush(stdout);
    }
    void FinishedRenderingAllImages(QString const& messages) override { collected = messages; }

    // The copy in the chosen format, when one is chosen.
    QString GenerateSaveFileFullPath(QString const& source) const override {
        QString const target = RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
        if (format.isEmpty()) return target;
        return target.left(target.size() - QFileInfo(source).completeSuffix().size()) + format;
    }

    QString collected;

private:
    int outputLength;
    QString format;
    QElapsedTimer clock;
    double decodeMs = 0;
    int width = 0;
    int height = 0;
};

}  // namespace render_photos
