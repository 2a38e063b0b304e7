#pragma once

#include <QFinalState>
#include <QMainWindow>
#include <QState>
#include <QStateMachine>
#include <QStringList>
#include <QTimer>

#include "host/IHostWindow.h"
#include "imaging/ZkResult.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSharedMemory;
class StandaloneHostAdapter;

// The process's main window and the conductor of its one filter run: collects
// the photos to work on, hands them to the host adapter once a filter dialog
// is ready for them, runs the filter's dialog and, when it is accepted, the
// render of the queue. Its state machine (idle, dialog, rendering, final)
// quits the application when the run ends. Parent of the filter dialog and
// holder of the progress displays the host fills while it renders.
class MainWindow : public QMainWindow, public IHostWindow {
    Q_OBJECT

public:
    explicit MainWindow(StandaloneHostAdapter* adapter);
    ~MainWindow() override;

    // One filter run of the kind: 0 Black and White, 1 Color Film, 2 Velmo.
    void launchFilter(int kind);
    // Another running instance never takes the photos over.
    static bool SendToServerIfPresent() { return false; }

    QStateMachine const& StateMachine() const { return machine; }
    bool IsAutomated() const { return automated; }

    QWidget* Window() override { return this; }
    bool CancelRequested() const override { return cancelRequested; }
    QString CurrentFileName() const override { return currentFileName; }
    void SetCurrentFileName(QString const& name) override { currentFileName = name; }
    QLabel* FileCountLabel() override { return batchLabel; }
    QProgressBar* FileCountBar() override { return batchBar; }
    QLabel* ImageLabel() override { return photoLabel; }
    QProgressBar* ImageBar() override { return photoBar; }

signals:
    void filterDialogInvoked();
    void filterDialogSucceeded();
    void filterDialogAbort();
    void imageProcessingDone();
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();
    void imageLoadingFailed();

public slots:
    void fileAdded(QString fileName);
    // Named files that were not taken, one line each: told together over the
    // filter dialog once one is open.
    void filesRefused(QStringList const& lines);
    QStringList GetFileNames() const { return fileQueue; }
    void CheckForClients();
    virtual void AddedFilesFromCommandLine();
    // Hands the queued paths to the host adapter once a dialog has registered
    // with it, then tells of the files not taken; retries every 250 ms while
    // either waits.
    void sendFilesToHostAdapter();
    // Queues chosen files and remembers the folder of the first.
    void AddChosenFiles(QStringList const& paths);
    void cancelRender();

private slots:
    void totallyFinished();
    void OnBrowseClicked();
    void renderStarted();
    void renderFinished(ZkResult r);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QStateMachine machine;
    QState* idleState = nullptr;
    QState* dialogState = nullptr;
    QState* renderingState = nullptr;
    StandaloneHostAdapter* hostAdapter;
    bool automated = true;
    QListWidget* fileList = nullptr;
    QStringList fileQueue;
    QStringList refusedFiles;
    QSharedMemory* sharedMemory = nullptr;
    QTimer clientTimer;
    QPushButton* addFilesButton = nullptr;
    bool cancelRequested = false;
    bool rendering = false;
    QString currentFileName;
    QLabel* batchLabel = nullptr;
    QProgressBar* batchBar = nullptr;
    QLabel* photoLabel = nullptr;
    QProgressBar* photoBar = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void BuildControls();
    void BuildStateMachine();
    void ShowOperationFailed();
};
