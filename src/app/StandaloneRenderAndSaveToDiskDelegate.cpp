/*
 * Mirrors the progress of a batch render in the main window's bars and labels, on top of the base
 * class's own work. The window may be null, in which case the base class still does its part and
 * errors are still shown.
 */
#include "app/StandaloneRenderAndSaveToDiskDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "app/MainWindow.h"
#include "framework/ProgressText.h"
#include "host/ErrorLogDialog.h"

StandaloneRenderAndSaveToDiskDelegate::StandaloneRenderAndSaveToDiskDelegate(
    MainWindow* window, ProgressAbortDelegate* progress, QString const& folder,
    QString const& suffix)
    : RenderAndSaveToDiskDelegate(progress, folder, suffix), window(window) {}

bool StandaloneRenderAndSaveToDiskDelegate::BeginRenderingAllImages(QStringList const& paths) {
    if (window) {
        int const count = static_cast<int>(paths.size());
        // The bar's maximum also keeps the total that ShowFileCount prints later, so it must be
        // set before the first image.
        window->FileCountBar()->setRange(0, count);
        window->FileCountBar()->setVisible(count > 1);
        window->FileCountLabel()->setVisible(count > 1);
    }
    return RenderAndSaveToDiskDelegate::BeginRenderingAllImages(paths);
}

void StandaloneRenderAndSaveToDiskDelegate::WillRenderImage(int index, QString const& path,
                                                            FilterParametersMap const& parameters) {
    RenderAndSaveToDiskDelegate::WillRenderImage(index, path, parameters);
    // The index serves as the number of files done: index 2 in a batch of 5 reads "2 of 5 files
    // processed".
    ShowFileCount(index);
    if (window) window->SetCurrentFileName(QFileInfo(path).fileName());
}

void StandaloneRenderAndSaveToDiskDelegate::FinishedRenderingAllImages(QString const& messages) {
    RenderAndSaveToDiskDelegate::FinishedRenderingAllImages(messages);
    if (window) {
        window->ImageBar()->setValue(window->ImageBar()->maximum());
        window->ImageLabel()->setText(ProgressText(1.0, window->CurrentFileName()));
    }
    ShowFileCount(imageCount);
    // Comes last, so the bars and labels already show the finished state when the dialog opens.
    if (!messages.isEmpty()) ShowErrorLogDialog(messages);
}

void StandaloneRenderAndSaveToDiskDelegate::ShowFileCount(int done) {
    if (!window) return;
    window->FileCountBar()->setValue(done);
    window->FileCountLabel()->setText(
        QCoreApplication::translate("MainWindow", "%1 of %2 files processed")
            .arg(done)
            .arg(window->FileCountBar()->maximum()));
}
