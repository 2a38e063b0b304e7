// The preview with its zoom commands and the tab area with its Settings tab.
#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/SettingsKeys.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"

// Connects the rendering preview with the view that shows it, and builds the tab area with the
// Settings page. The dialog's step signals start work in Preview, which reports back through
// UpdateView and PreviewProcessingDone, while geometry changes in the view lead to TriggerRedraw.
// The zoom actions must already exist when the preview is made. The Settings page needs a live
// pGenFilter, whose filter name selects the stored options.
void FilterDialog::CreatePreviewWidget() {
    IHostAdapter* const host = Host();
    preview = new Preview(this, host);
    connect(this, &FilterDialog::FilterStep1, preview, &Preview::RunFilterStep1);
    connect(this, &FilterDialog::FilterStep2, preview, &Preview::RunFilterStep2);
    connect(this, &FilterDialog::rerunFilterComingSoon, preview, &Preview::abortRendering);
    connect(preview, &Preview::forcePipelineRerun, this, &FilterDialog::UpdateView);
    connect(preview, &Preview::PreviewProcessingDone, this, &FilterDialog::PreviewProcessingDone);

    previewView = new PreviewView(host, preview, nullptr);
    if (host) {
        // The host keeps this function and may call it after the view is gone. The QPointer then
        // reads as null and the answer is 0 bytes; a plain pointer would dangle.
        host->SetPreviewShare([view = QPointer<PreviewView>(previewView)](
                                  Vector2<int> const& photo, FilterParametersMap const& look) {
            return view ? view->BytesToShow(photo, look) : std::size_t{0};
        });
    }
    connect(zoomInAction, &QAction::triggered, previewView, &PreviewView::ZoomIn);
    // These shortcuts belong to the dialog but call the view directly, and work wherever the focus
    // is in the active window.
    auto zoomKey = [this](QKeySequence const& keys, void (PreviewView::*slot)()) {
        auto* const shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, previewView, slot);
    };
    // Ctrl+= spares the user the Shift key that the standard Ctrl++ needs on many keyboards. The
    // two sequences must differ, because Qt does not emit activated() for an ambiguous key.
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PreviewView::ZoomIn);
    zoomKey(QKeySequence::ZoomIn, &PreviewView::ZoomIn);
    zoomKey(QKeySequence::ZoomOut, &PreviewView::ZoomOut);
    connect(zoomOutAction, &QAction::triggered, previewView, &PreviewView::ZoomOut);
    connect(fitAction, &QAction::triggered, previewView, &PreviewView::ZoomFit);
    connect(oneToOneAction, &QAction::triggered, previewView, &PreviewView::ZoomOneToOne);
    // Moving or zooming the view enters the same redraw path as a parameter edit.
    connect(previewView, &PreviewView::geometryChanged, this, &FilterDialog::TriggerRedraw);

    // The menu reuses the actions connected above, so its entries need no connections. It does not
    // own them; the dialog does.
    zoomMenu = new QMenu();
    zoomMenu->addAction(fitAction);
    zoomMenu->addAction(oneToOneAction);
    zoomMenu->addAction(zoomInAction);
    zoomMenu->addAction(zoomOutAction);
    previewView->contextMenu = zoomMenu;
}

QTabWidget* FilterDialog::CreateTabWidget() {
    tabArea = new QTabWidget();
    // Equal minimum and maximum fix the width: a GetTabAreaWidth() of 300 gives exactly 330
    // pixels.
    tabArea->setMinimumWidth(GetTabAreaWidth() + 30);
    tabArea->setMaximumWidth(GetTabAreaWidth() + 30);
    tabArea->setUsesScrollButtons(false);
    // InitSettingsTab looks up page 0, so this page has to be added first.
    tabArea->addTab(new QWidget(), tr("Settings"));
    tabArea->setStyleSheet(QStringLiteral("QWidget { font-size:11pt; }"));
    InitSettingsTab();
    InitParameterControls();
    tabArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Connected last, because QTabWidget also emits currentChanged when its first page is added,
    // and the dialog is still being built then.
    connect(tabArea, &QTabWidget::currentChanged, this, &FilterDialog::currentTabChanged);
    return tabArea;
}

void FilterDialog::InitSettingsTab() {
    QWidget* const page = tabArea->widget(0);
    if (!page) return;
    auto* const layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    factoryTree = new SettingsTreeWidget(kFactorySettings);
    factoryTree->setToolTip(tr("Built-in settings for the current filter."));
    userTree = new SettingsTreeWidget(kUserSettings);
    userTree->setToolTip(tr("Custom settings you have saved."));
    {
        // The block limits the life of the settings object, which is needed only for this one
        // look-up under the group of the current filter.
        QSettings settings;
        settings.beginGroup(FILTER_DIALOG_GROUP);
        settings.beginGroup(pGenFilter->filter->GetInternalFilterName());
        // A missing flag counts as not imported. The import waits 200 ms and runs from the event
        // loop, not in the middle of construction; with the dialog as context it is dropped if the
        // dialog goes first. The flag is only read here.
        if (!settings.value(USER_SETTINGS_IMPORTED_STR, false).toBool()) {
            QTimer::singleShot(200, this, &FilterDialog::runUserSettingsImport);
        }
    }
    // The Save button leads through onSaveCurrentSettings to Save(), which emits this signal and
    // listens for the tree's answer only during the emit. The connection must therefore stay
    // direct; a queued one would answer too late and leave the set marked as modified.
    connect(this, &FilterDialog::SaveCurrentSettings, userTree,
            &SettingsTreeWidget::onSaveCurrentSetting);
    // Both trees feed the one undo list. AddStepToUndoStack ignores them while an undo step is
    // applied or parameters are being loaded.
    connect(userTree, &SettingsTreeWidget::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);
    connect(factoryTree, &SettingsTreeWidget::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);
    auto* const save = new QPushButton(tr("Save"));
    connect(save, &QPushButton::clicked, this, &FilterDialog::onSaveCurrentSettings);
    save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    save->setToolTip(tr("Save the current filter settings for later use."));
    settingsSplitter = new QSplitter(Qt::Vertical, page);
    settingsSplitter->addWidget(factoryTree);
    settingsSplitter->addWidget(userTree);
    settingsSplitter->setChildrenCollapsible(false);
    layout->addWidget(settingsSplitter);
    layout->addWidget(save, 0, Qt::AlignHCenter);
}
