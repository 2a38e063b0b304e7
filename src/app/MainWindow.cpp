/*
 * Gathers photo paths, runs one filter dialog and renders the photos when it is accepted. Paths
 * from the file dialog, from drops and from callers of fileAdded meet in fileQueue, which
 * sendFilesToHostAdapter empties into the host adapter once a filter dialog is registered there.
 * launchFilter drives the run from start to end and emits a signal at each step; the state machine
 * answers these by switching the controls and, at the final state, by quitting the application.
 * Cancelling only sets a flag that the host reads through CancelRequested.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSharedMemory>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "app/BaseGraphicsApplication.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "framework/GeneralFilter.h"
#include "host/LoadFailureBox.h"
#include "host/PhotoIntake.h"
#include "host/StandaloneHostAdapter.h"

namespace {

QString const kBrowseDirKey = QStringLiteral("BrowseDir");
// The most a waiting hand-over from another instance may take of the segment.
constexpr int kClientListBytes = 1048576;

}  // namespace

MainWindow::MainWindow(StandaloneHostAdapter* adapter) : hostAdapter(adapter) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Must come before BuildStateMachine, whose states take the pointers to the controls made
    // here.
    BuildControls();
    setAcceptDrops(true);
    if (BaseGraphicsApplication const* const app = BaseGraphicsApplication::Instance()) {
        setWindowTitle(app->GetProductName());
    }
    connect(&clientTimer, &QTimer::timeout, this, &MainWindow::CheckForClients);
    BuildStateMachine();
}

// Deletes the shared segment, which does nothing while it is null. The host adapter is not deleted
// here.
MainWindow::~MainWindow() {
    delete sharedMemory;
}

void MainWindow::BuildControls() {
    auto* const central = new QWidget(this);
    auto* const layout = new QVBoxLayout(central);
    addFilesButton = new QPushButton(tr("Add Files..."), central);
    addFilesButton->setMinimumWidth(50);
    addFilesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(addFilesButton, &QPushButton::clicked, this, &MainWindow::OnBrowseClicked);
    layout->addWidget(addFilesButton);
    layout->addWidget(new QLabel(tr("Files to process:"), central));
    fileList = new QListWidget(central);
    fileList->setMinimumSize(400, 250);
    layout->addWidget(fileList);
    batchLabel = new QLabel(central);
    layout->addWidget(batchLabel);
    batchBar = new QProgressBar(central);
    batchBar->setTextVisible(false);
    // A maximum of 1 stands for a single photo: cancelRender asks for confirmation only from 2
    // upwards. Qt's default of 100 would make it ask before the host has set a count.
    batchBar->setRange(0, 1);
    layout->addWidget(batchBar);
    photoLabel = new QLabel(central);
    layout->addWidget(photoLabel);
    photoBar = new QProgressBar(central);
    photoBar->setTextVisible(false);
    layout->addWidget(photoBar);
    cancelButton = new QPushButton(tr("Cancel"), central);
    cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cancelButton->setToolTip(tr("Click to cancel the render operation."));
    // A hidden button's shortcut does not fire, so Escape cancels only in the rendering state,
    // where the button is visible.
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::cancelRender);
    layout->addWidget(cancelButton);
    setCentralWidget(central);
}

void MainWindow::BuildStateMachine() {
    idleState = new QState(&machine);
    dialogState = new QState(&machine);
    renderingState = new QState(&machine);
    auto* const finalState = new QFinalState(&machine);

    // Qt sets these properties on entering a state and by default does not put them back on
    // leaving it, so each state assigns its own value to every control in this loop.
    for (QState* const state : {idleState, dialogState, renderingState}) {
        state->assignProperty(addFilesButton, "enabled", state == idleState);
        state->assignProperty(fileList, "enabled", true);
        state->assignProperty(photoLabel, "visible", state == renderingState);
        state->assignProperty(photoBar, "visible", state == renderingState);
        state->assignProperty(cancelButton, "visible", state == renderingState);
    }
    // While rendering the host decides whether the photo count shows.
    for (QState* const state : {idleState, dialogState}) {
        state->assignProperty(batchLabel, "visible", false);
        state->assignProperty(batchBar, "visible", false);
    }

    idleState->addTransition(this, &MainWindow::filterDialogInvoked, dialogState);
    // Acceptance is the one way from the dialog to rendering; the other outcomes of the dialog go
    // straight to the final state.
    dialogState->addTransition(this, &MainWindow::filterDialogAccepted, renderingState);
    dialogState->addTransition(this, &MainWindow::imageLoadingFailed, finalState);
    dialogState->addTransition(this, &MainWindow::filterDialogCanceled, finalState);
    dialogState->addTransition(this, &MainWindow::filterDialogFailed, finalState);
    renderingState->addTransition(this, &MainWindow::imageProcessingDone, finalState);

    machine.setInitialState(idleState);
    // Reaching the final state ends the program, so whatever the user still has to see must be
    // shown before the signal that leads there.
    connect(&machine, &QStateMachine::finished, qApp, &QCoreApplication::quit);
    // Carried out by the event loop, before the automatic start that a
    // subclass schedules after this.
    machine.start();
}

// Returns only when the run is over. Each path emits exactly one closing signal that fits the
// current state: cancelled or failed from the dialog state, imageProcessingDone from the rendering
// state. A new early return needs one too, or the machine never finishes and the application stays
// open.
void MainWindow::launchFilter(int kind) {
    // Comes first because the signals for cancel, failure and acceptance have transitions from the
    // dialog state only; in the idle state they would go unheard.
    emit filterDialogInvoked();
    std::shared_ptr<IGeneralFilter> const filter(CreateGeneralFilter(hostAdapter, kind),
                                                 DeleteGeneralFilter);
    if (!filter) {
        QMessageBox::critical(this, QCoreApplication::applicationName(),
                              tr("General error processing image.  Reinstalling the product may "
                                 "fix the problem. (2)"));
        emit filterDialogFailed();
        return;
    }
    // Scheduled before the dialog runs, since the next call comes back only with the dialog's
    // result. The hand-over then happens from the event loop while the dialog is open.
    QTimer::singleShot(0, this, &MainWindow::sendFilesToHostAdapter);
    int const result = filter->RunUserInterface();
    // Cancelling is the user's choice and not a failure, so it ends the run without a box.
    if (result == kZkAborted) {
        emit filterDialogCanceled();
        return;
    }
    // The failure box comes before the signal that ends the run: once the
    // machine ends, the application quits and a box would close at once.
    if (result != kZkSuccess) {
        ShowOperationFailed();
        emit filterDialogFailed();
        return;
    }
    emit filterDialogAccepted();
    // Photos never shown in the dialog are written over too: name the layers
    // they leave out before they are.
    GoingOnWithout const leftOut =
        hostAdapter ? TellLeftOutLayerPictures(this, hostAdapter->GetAllIDs()) : GoingOnWithout();
    ZkResult const rendered = hostAdapter ? hostAdapter->Render(filter.get()) : kZkSuccess;
    // Cleared before the signal below: while it is set, closeEvent turns down requests to close
    // the window, which could hold up the quit that the signal leads to.
    rendering = false;
    if (rendered != kZkSuccess && rendered != kZkAborted) ShowOperationFailed();
    // Sent after a failed or cancelled render as well, because it is the only way out of the
    // rendering state.
    emit imageProcessingDone();
}

void MainWindow::ShowOperationFailed() {
    QMessageBox::critical(this, QCoreApplication::applicationName(), tr("The operation failed."));
}

// The queue holds what is still to be handed over, while the list widget is for display and keeps
// its entries after the queue is emptied. A path added twice appears twice in both.
void MainWindow::fileAdded(QString fileName) {
    fileQueue.append(fileName);
    fileList->addItem(fileName);
}

void MainWindow::AddedFilesFromCommandLine() {
    addFilesButton->hide();
    automated = true;
}

void MainWindow::filesRefused(QStringList const& lines) {
    refusedFiles += lines;
}

void MainWindow::sendFilesToHostAdapter() {
    // The adapter may exist well before its dialog does; until both are there, nothing is taken
    // from either list.
    bool const ready = hostAdapter && hostAdapter->filterDialog;
    if (ready && !fileQueue.isEmpty()) {
        hostAdapter->addFiles(fileQueue);
        // Cleared right after the hand-over, or the next call would add the same photos again.
        fileQueue.clear();
        if (QWidget* const active = QApplication::activeWindow()) active->activateWindow();
    }
    if (ready && !refusedFiles.isEmpty()) {
        // Taken first, so that a box shown meanwhile cannot tell of them twice.
        QStringList const refused = std::exchange(refusedFiles, QStringList());
        LoadFailureBox::Show(RefusedFilesText(refused), hostAdapter->filterDialog);
    }
    // True when no dialog was ready, or when new entries came in during the calls above. With both
    // lists empty the retries stop, and a later call has to start them again.
    if (!fileQueue.isEmpty() || !refusedFiles.isEmpty()) {
        QTimer::singleShot(250, this, &MainWindow::sendFilesToHostAdapter);
    }
}

void MainWindow::OnBrowseClicked() {
    QString const start = QSettings().value(kBrowseDirKey, QString()).toString();
    AddChosenFiles(
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open File"), start,
                                      QStringLiteral("TIFF Images(*.tif *.tiff *jpg *jpeg)")));
}

void MainWindow::AddChosenFiles(QStringList const& paths) {
    // Leaving the file dialog without a choice gives an empty list. Returning here keeps the
    // remembered folder and guards first(), which needs an entry.
    if (paths.isEmpty()) return;
    QSettings().setValue(kBrowseDirKey, QFileInfo(paths.first()).absolutePath());
    for (QString const& path : paths) fileAdded(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    for (QUrl const& url : event->mimeData()->urls()) {
        QString const path = url.toLocalFile();
        // An address that is not a local file gives an empty path, so web links are skipped, as
        // are folders.
        if (!path.isEmpty() && QFileInfo(path).isFile()) fileAdded(path);
    }
    event->acceptProposedAction();
}

// Only requests the stop; the host has to notice the flag. With a batch maximum of 1 the flag is
// set at once, with 2 or more the user is asked first.
void MainWindow::cancelRender() {
    if (batchBar->maximum() < 2) {
        cancelRequested = true;
        return;
    }
    QString const title = BaseGraphicsApplication::Instance()
                              ? BaseGraphicsApplication::Instance()->GetProductName()
                              : QCoreApplication::applicationName();
    if (QMessageBox::question(this, title, tr("Are you sure you want to cancel?"),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) == QMessageBox::Yes) {
        cancelRequested = true;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!rendering) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window must stay while the render is using it, so closing counts as a request to cancel
    // and the window remains open even if the user says yes.
    event->ignore();
    cancelRender();
}

void MainWindow::renderStarted() {
    rendering = true;
}

void MainWindow::renderFinished(ZkResult) {
    rendering = false;
    emit imageProcessingDone();
}

void MainWindow::totallyFinished() {
    close();
}

void MainWindow::CheckForClients() {
    if (!sharedMemory || !sharedMemory->lock()) return;
    auto* const data = static_cast<char*>(sharedMemory->data());
    int const size = static_cast<int>(std::min<qsizetype>(sharedMemory->size(), kClientListBytes));
    QStringList paths;
    // Wraps the segment without copying, so the paths must be read out before the bytes are
    // overwritten below.
    QByteArray const bytes = QByteArray::fromRawData(data, size);
    QDataStream in(bytes);
    in >> paths;
    fileQueue += paths;
    QByteArray empty;
    QDataStream out(&empty, QIODevice::WriteOnly);
    out << QStringList();
    // Leaves an empty list behind, so the next reading does not queue the same paths again.
    // Reading and resetting happen under one lock, so a writer that also takes the lock cannot
    // lose an entry in between.
    std::copy_n(empty.constData(), std::min<qsizetype>(empty.size(), size), data);
    sharedMemory->unlock();
    if (!paths.isEmpty()) QTimer::singleShot(250, this, &MainWindow::sendFilesToHostAdapter);
}
