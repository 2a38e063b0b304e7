// The dialog's widget tree: buttons, message bar, navigator and tool bar above
// the preview, the tab area on the left and the batch strip under a splitter.
#include <QBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

#include "dialog/ComboNoWheel.h"
#include "dialog/CustomButton.h"
#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/ZoomLineEdit.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/ThumbnailWidget.h"

// Builds the widget tree and wires its parts together in a fixed order. CreateActions comes first,
// because the preview connects to its actions; the preview must exist before it is laid out and
// linked to the navigator and zoom widgets. The tab area then goes to the left, and whether there
// is a batch strip decides the outermost layout. Only when all widgets are in place are messages
// checked and the starting tool chosen. A live pGenFilter is required throughout.
void FilterDialog::InitControls() {
    // The application's dialog flags are frameless, which suits a look that
    // draws its own window; this plain one is moved, sized and closed by the
    // user and shows the setting in its title, so it wears the usual frame.
    setWindowFlags((windowFlags() & ~Qt::FramelessWindowHint) | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    IHostAdapter* const host = Host();
    // Most widgets here are made without a parent; they get one when the finished layout is set on
    // the dialog or on filterArea.
    okButton = new QPushButton(tr("OK"));
    okButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(okButton, &QPushButton::clicked, this, &FilterDialog::OnOk);
    auto* const cancelButton = new QPushButton(tr("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &FilterDialog::OnCancel);
    // The queue is looked at once, while the dialog is built. The wording tells the user that OK
    // covers all photos and that Cancel drops the work on all of them.
    if (host && host->MultipleFiles()) {
        okButton->setText(tr("Apply All"));
        okButton->setToolTip(tr("Applies the filter to all images with settings you have chosen."));
        cancelButton->setToolTip(
            tr("Cancels the filter and closes the preview window.  All previous work will be "
               "lost."));
        cancelButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        okButton->setToolTip(tr("Applies the filter with the current settings."));
        cancelButton->setToolTip(tr("Cancels the filter and closes the preview window."));
        cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    okButton->setDefault(true);
    auto* const buttonColumn = new QVBoxLayout();
    buttonColumn->addWidget(okButton);
    buttonColumn->addWidget(cancelButton);
    buttonColumn->setAlignment(Qt::AlignRight | Qt::AlignTop);

    CreateActions();
    QToolBar* const toolBar = CreateToolBar();

    auto* const toolColumn = new QVBoxLayout();
    // The shell may return no message bar, so each later use tests the pointer.
    messageWidget = Shell().MakeMessageBar();
    if (messageWidget) toolColumn->addWidget(messageWidget->Widget());
    toolColumn->addStretch();
    toolColumn->addWidget(toolBar);

    auto* const topRow = new QHBoxLayout();
    navigator = new ThumbnailWidget(host);
    navigator->setToolTip(
        tr("Movable red box shows how much of your image is visible in the preview window."));
    topRow->addWidget(navigator);
    topRow->addLayout(toolColumn);
    topRow->addStretch();
    topRow->addLayout(buttonColumn);

    auto* const rightColumn = new QVBoxLayout();
    rightColumn->addLayout(topRow);
    // This call fills preview and previewView, so it has to come before the next line and the
    // connections below. The stretch of 1 gives spare height to the preview, while the row above
    // keeps its own.
    CreatePreviewWidget();
    rightColumn->addWidget(previewView, 1);

    // Navigator and preview are linked both ways: the preview reports the visible rectangle, and
    // the navigator asks the view to recentre. Zoom runs likewise, from preview to zoomEdit and
    // from zoomEdit to the view. Each link is made only when both ends exist.
    if (preview && navigator) {
        connect(preview, &Preview::CurrentRectangleChanged, navigator,
                &ThumbnailWidget::setCurrentRectangle);
    }
    if (preview && zoomEdit) {
        connect(preview, &Preview::CurrentZoomChanged, zoomEdit, &ZoomLineEdit::newZoomValue);
    }
    if (navigator && previewView) {
        connect(navigator, &ThumbnailWidget::viewRecentered, previewView,
                &PreviewView::recenterView);
    }
    if (zoomButton && previewView) {
        connect(zoomButton, &CustomButton::doubleClicked, previewView, &PreviewView::ZoomOneToOne);
    }
    if (zoomEdit && previewView) {
        connect(zoomEdit, &ZoomLineEdit::NewZoomLevel, previewView, &PreviewView::setZoomLevel);
    }

    auto* const mainRow = new QHBoxLayout();
    mainRow->setContentsMargins(8, 8, 8, 8);
    mainRow->setSpacing(8);
    auto* const leftColumn = new QVBoxLayout();
    leftColumn->addSpacing(6);
    // The tab area has a fixed width, so extra window width goes to the right column.
    leftColumn->addWidget(CreateTabWidget());
    mainRow->addLayout(leftColumn);
    mainRow->addLayout(rightColumn);

    CreateBatchWidget();
    // A splitter holds widgets, not layouts, so with a strip the main row is wrapped in
    // filterArea. Without one the row becomes the dialog's own layout and areaSplitter stays null.
    if (batchStrip) {
        areaSplitter = new QSplitter(Qt::Vertical, this);
        areaSplitter->setChildrenCollapsible(false);
        auto* const filterArea = new QWidget(areaSplitter);
        filterArea->setLayout(mainRow);
        areaSplitter->addWidget(filterArea);
        areaSplitter->addWidget(batchStrip);
        // Until the user moves the splitter, new room goes to the preview.
        areaSplitter->setStretchFactor(0, 1);
        auto* const whole = new QVBoxLayout();
        whole->addWidget(areaSplitter);
        setLayout(whole);
        // With no host, or one that is not stand-alone, the strip is hidden but still exists and
        // stays connected.
        batchStrip->setVisible(host && host->isStandAlone());
    } else {
        areaSplitter = nullptr;
        setLayout(mainRow);
    }

    // The search is recursive and reaches nested layouts on every tab page. It must follow
    // CreateTabWidget, and layouts added later keep their own spacing.
    for (QLayout* const layout : tabArea->findChildren<QLayout*>()) layout->setSpacing(4);

    if (messageWidget) messageWidget->CheckMessages();
    // The starting tool is the one that key A selects when the filter has controls in the preview,
    // otherwise the hand of key H.
    if (pGenFilter->filter->HasInPreviewControls()) {
        setInPreviewTool();
    } else {
        setHandDrag();
    }
}

// Makes the strip and connects it to the dialog. It reads the kind of the live filter, so
// pGenFilter must be set.
void FilterDialog::CreateBatchWidget() {
    batchStrip = new MultipleThumbnailsWidget(this, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
    batchStrip->setToolTip(tr("Select the photo to process. Use the %1 and Shift keys to select "
                              "multiple photos.")
                               .arg(QStringLiteral("Ctrl")));
    // Choosing a photo runs UpdateForNewImage, which may have to move the strip back to another
    // photo. ShowCurrentPhotoOnly blocks the strip's signals while doing so, otherwise this
    // connection would start a second switch.
    connect(batchStrip, &MultipleThumbnailsWidget::CurrentItemChangedSignal, this,
            &FilterDialog::UpdateForNewImage);
    connect(batchStrip, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this,
            &FilterDialog::MaximumItemSizeChanged);
    // One out-of-memory box per dialog, whether the icon or the render ran short.
    batchStrip->SetOutOfMemoryReport([this](QString const&) { ReportThumbnailOutOfMemory(); });
    // A second filter object of the same kind, separate from the live pGenFilter that holds the
    // dialog's current settings.
    batchFilter = GeneralFilter::CreateFilter(pGenFilter->filter->filterKind);
}

// Returns -1 both before the tab area exists and when it has no page, so check the result before
// using it as an index.
int FilterDialog::GetCurrentTab() {
    return tabArea ? tabArea->currentIndex() : -1;
}
