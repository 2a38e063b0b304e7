#pragma once

#include <QObject>

#include "host/RenderAndSaveToDiskDelegate.h"

class MainWindow;

// The save delegate of the batch engine that shows its progress in the
// hidden main window's displays, as the render of the queue does: which photo
// of how many, the photo being rendered, and the collected messages in the
// error dialog at the end.
class StandaloneRenderAndSaveToDiskDelegate : public QObject, public RenderAndSaveToDiskDelegate {
    Q_OBJECT

public:
    // window and progress may be null; neither is owned.
    StandaloneRenderAndSaveToDiskDelegate(MainWindow* window, ProgressAbortDelegate* progress,
                                          QString const& folder, QString const& suffix);

    bool BeginRenderingAllImages(QStringList const& paths) override;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override;
    void FinishedRenderingAllImages(QString const& messages) override;

private:
    void ShowFileCount(int done);

    MainWindow* window;
};
