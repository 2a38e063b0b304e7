#include "camera/VelmoDialog.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

#include "camera/CameraWindow.h"
#include "camera/RSSFeed.h"
#include "camera/myPushButton.h"
#include "dialog/DialogShell.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "panels/MissingLayerPictures.h"
#include "preview/PreviewView.h"

namespace {

// The product's notes page on the social network, where the news are read.
QString const kNewsPage = QStringLiteral("https://www.facebook.com/VelmoPhoto/notes");

}  // namespace

VelmoDialog::VelmoDialog(QWidget*) : ColorFilmDialog(nullptr), camera(new CameraWindow(this)) {}

VelmoDialog::~VelmoDialog() = default;

void VelmoDialog::InitParameterControls() {
    // A look may name layer pictures that cannot be read, or that it may not
    // name; no layer control shows them here, so this check switches each off
    // and tells the user, as the Color Film panel does. It runs only while a
    // photo is current: until then the live set renders nothing, and the look
    // restored at start may hold a double exposure chosen in an earlier run,
    // which no new photo takes.
    layerPictures =
        new LayerPictureCheck(this, {kTextureAndFrameKey, kDoubleExposureKey, kLightLeakKey});
    connect(layerPictures, &LayerPictureCheck::ValueChanged, this,
            &FilterDialog::OnUIParameterChanged);
    connect(this, &FilterDialog::CurrentParametersChanged, layerPictures,
            [this](int key, QVariant const& value) {
                IHostAdapter* const host = Host();
                if (host && host->GetCurrentFile() >= 0) layerPictures->SetValueWithKey(key, value);
            });
}

void VelmoDialog::UpdateUIState(int, QVariant) {}

void VelmoDialog::RestoreSettings() {
    RestoreSettings(pGenFilter->filter->GetInternalFilterName());
}

void VelmoDialog::InitControls() {
    CreateActions();
    // The tool bar and the tab area are built for the common machinery but
    // never shown; they go with the window.
    QToolBar* const toolBar = CreateToolBar();
    toolBar->setParent(this);
    toolBar->hide();
    QTabWidget* const tabs = CreateTabWidget();
    tabs->setParent(this);
    tabs->hide();
    CreatePreviewWidget();
    CreateBatchWidget();

    camera->CreateButtons();
    myPushButton* const news = camera->GetButton(CameraWindow::News);
    connect(news, &QAbstractButton::clicked, this, &VelmoDialog::OnRSSFeedClicked);
    rssFeed = std::make_unique<RSSFeed>();
    connect(rssFeed.get(), &RSSFeed::ReadyForInteraction, this, &VelmoDialog::RSSStateChanged);
    news->setToolTip(rssFeed->GetMessageString());

    batchStrip->UpdateStyleSheet(
        QStringLiteral("QListView {background-image: url(:/icons/thumbnail-bg-tile.png);}"));
    batchStrip->UpdateThumbnailBaseTexture(
        std::make_shared<QImage>(QStringLiteral(":/icons/thumbnail_transparent.png")),
        std::make_shared<QImage>(QStringLiteral(":/icons/thumbnail_active.png")));
    batchStrip->setFocusPolicy(Qt::NoFocus);
    transparentImage = std::make_shared<QImage>(QStringLiteral(":/icons/squiggley_camera.png"));

    if (pGenFilter->filter->HasInPreviewControls()) {
        setInPreviewTool();
    } else {
        setHandDrag();
    }
    previewView->setParent(this);

    connect(camera->GetButton(CameraWindow::NextPhoto), &QAbstractButton::clicked, batchStrip,
            &MultipleThumbnailsWidget::GotoNextImage);
    connect(camera->GetButton(CameraWindow::PreviousPhoto), &QAbstractButton::clicked, batchStrip,
            &MultipleThumbnailsWidget::GotoPreviousImage);

    IHostAdapter* const host = Host();
    myPushButton* const exit = camera->GetButton(CameraWindow::Exit);
    if (host && host->isStandAlone()) {
        connect(exit, &QAbstractButton::clicked, this, &VelmoDialog::OnDone);
        QObject* const source = host->GetAsQObject();
        connect(source, SIGNAL(FilesRemoved(QList<int>)), batchStrip,
                SLOT(filesRemoved(QList<int>)));
        connect(source, SIGNAL(FilesAdded(QList<int>)), this, SLOT(filesAdded(QList<int>)));
    } else {
        connect(exit, &QAbstractButton::clicked, this, &FilterDialog::OnOk);
        auto* const cancel = new QPushButton(tr("Cancel"), this);
        cancel->setToolTip(tr("Cancels the filter and closes the preview window"));
        connect(cancel, &QPushButton::clicked, this, &FilterDialog::OnCancel);
    }

    WireCommands();
    camera->AcceptPhotoDrops(host);
    connect(previewView, &PreviewView::droppedData, camera, &CameraWindow::processAddedUrls);
    previewView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CreateLookStrips();
}

void VelmoDialog::toggleSize() {
    camera->toggleSize();
}

void VelmoDialog::CheckResize() {
    camera->CheckResize();
}

void VelmoDialog::RSSStateChanged() {
    myPushButton* const news = camera->GetButton(CameraWindow::News);
    bool const available = rssFeed->AreNewMessagesAvailable();
    news->setChecked(available);
    if (!available) news->setCheckable(false);
    news->setToolTip(rssFeed->GetMessageString());
}

void VelmoDialog::OnRSSFeedClicked(bool) {
    if (!rssFeed->ShowAllMessages(kNewsPage)) {
        FilterDialogPrompts().Warn(this, tr("Unable to open web browser to show messages."));
    }
    RSSStateChanged();
}

void RegisterVelmoDialog() {
    RegisterFilterDialogKind(2, [](QWidget* parent) { return new VelmoDialog(parent); });
}
