#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <new>

#include "framework/IGeneralFilter.h"
#include "framework/ProgressText.h"
#include "host/ErrorLogDialog.h"
#include "host/StandaloneHostAdapter.h"

ZkResult StandaloneHostAdapter::Render(IGeneralFilter* filter) {
    errorLog.clear();
    int const count = NumberOfFiles();
    if (hostWindow) {
        if (QProgressBar* const bar = hostWindow->FileCountBar()) {
            bar->setRange(0, count);
            bar->setVisible(count > 1);
        }
        if (QLabel* const label = hostWindow->FileCountLabel()) label->setVisible(count > 1);
    }
    // The most severe result, so that a failure is not hidden by a later success.
    ZkResult result = kZkSuccess;
    int i = 0;
    while (i < NumberOfFiles()) {
        ShowFileCount(i);
        int const id = GetAllIDs().at(i);
        // A photo that cannot be read has left the queue; the next one now stands at i.
        if (!SetCurrentImage(id, false)) continue;
        QString const path = queue.value(id).path;
        if (hostWindow) hostWindow->SetCurrentFileName(QFileInfo(path).fileName());
        filter->UseTheseParameters(queue.value(id).parameters);
        auto const rendered = static_cast<ZkResult>(filter->Render());
        result = MostSevere(result, rendered);
        if (rendered == kZkAborted) break;
        if (rendered == kZkSuccess) {
            SaveCurrentImage();
        } else if (QString const why = filter->WhyRenderFailed();
                   rendered == kZkOutOfMemory && !why.isEmpty()) {
            // Refused before its work began, as the process could not have
            // what it needs.
            errorLog += tr("Unable to render '%1': %2\n").arg(path, why);
        } else if (rendered == kZkOutOfMemory) {
            errorLog += tr("Ran out of memory while rendering '%1'.\n").arg(path);
        } else if (!why.isEmpty()) {
            errorLog += tr("Failed rendering '%1': %2.\n").arg(path, why);
        } else {
            errorLog += tr("Failed rendering '%1' due to unknown error.\n").arg(path);
        }
        ++i;
    }
    if (hostWindow) {
        if (QProgressBar* const bar = hostWindow->ImageBar()) bar->setValue(bar->maximum());
        if (QLabel* const label = hostWindow->ImageLabel()) {
            label->setText(ProgressText(1.0, hostWindow->CurrentFileName()));
        }
    }
    ShowFileCount(NumberOfFiles());
    if (!errorLog.isEmpty()) ShowErrorLog();
    return result;
}

void StandaloneHostAdapter::ShowFileCount(int done) {
    if (!hostWindow) return;
    QProgressBar* const bar = hostWindow->FileCountBar();
    int const total = bar ? bar->maximum() : NumberOfFiles();
    if (bar) bar->setValue(done);
    if (QLabel* const label = hostWindow->FileCountLabel()) {
        label->setText(QCoreApplication::translate("MainWindow", "%1 of %2 files processed")
                           .arg(done)
                           .arg(total));
    }
}

// ImageIO replaces the file only once the whole copy is written, so a failure
// or a crash at any moment leaves the user's photo as it was.
void StandaloneHostAdapter::SaveCurrentImage() {
    if (!currentImageIO) return;
    QString const path = queue.value(currentId).path;
    try {
        currentImageIO->WriteImage(path, path, nullptr, 0.9f);
    } catch (ImageIOException const& error) {
        errorLog += tr("Unable to save '%1': %2\n").arg(path, error.message);
    } catch (std::bad_alloc const&) {
        errorLog += tr("Unable to save '%1': Ran out of memory.\n").arg(path);
    } catch (...) {
        errorLog +=
            tr("Unable to save '%1'. Please verify that it is a valid TIFF image.").arg(path);
    }
}

void StandaloneHostAdapter::ShowErrorLog() {
    ShowErrorLogDialog(errorLog);
}
