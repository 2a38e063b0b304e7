#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "framework/RenderDelegate.h"
#include "host/ImageIO.h"

// The batch delegate that reads every photo from its file and saves each
// rendered photo as a new file, next to its source or in a chosen folder,
// with a suffix added to the file's base name. Collects one message line per
// photo that failed. The base of the output dialogs, which read the saved
// file from lastTargetPath after FinishedRenderingImage.
class RenderAndSaveToDiskDelegate : public RenderDelegate {
public:
    // progress may be null; it is not owned.
    RenderAndSaveToDiskDelegate(ProgressAbortDelegate* progress, QString const& folder,
                                QString const& suffix);

    bool CheckAbort() override;
    void UpdateProgress(double fraction) override;
    bool BeginRenderingAllImages(QStringList const& paths) override;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override;
    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override;
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override;
    void FinishedRenderingAllImages(QString const&) override {}

    // The folder (the source's own when none is set), the source's base name
    // up to its first dot, the suffix, and the source's suffixes after it.
    virtual QString GenerateSaveFileFullPath(QString const& source) const;
    // The targets of the sources that already exist, in source order.
    QStringList GetInvalidTargetFilenameListFromSourceFilenameList(
        QStringList const& sources) const;

protected:
    ProgressAbortDelegate* progressDelegate;
    QString folder;
    QString suffix;
    QString sourcePath;
    int imageCount = 0;
    int imageIndex = 0;
    // Keeps the last photo read, whose properties the write gives its copy.
    std::shared_ptr<ImageIO> imageFile;
    QString lastTargetPath;
};
