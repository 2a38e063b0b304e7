// The batch strip of queued photos: new photos, edits handed to the selected
// photos, and their thumbnails rendered one at a time off the window's thread,
// started on idle ticks.
#include <QFileInfo>
#include <new>
#include <optional>

#include "dialog/BatchThumbnails.h"
#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "imaging/Executor.h"
#include "imaging/budget/MemoryRefusal.h"

// A photo being read and fitted into a thumbnail off the user-interface
// thread; the copy is shared with the reading job, which may outlive the
// dialog.
struct FilterDialog::PendingThumbnailRead {
    int id = -1;
    int itemSize = 0;
    std::shared_ptr<BatchThumbnails::ScaledCopy> copy =
        std::make_shared<BatchThumbnails::ScaledCopy>();
    std::optional<Executor::Handle> reading;
};

void FilterDialog::filesAdded(QList<int> ids) {
    if (!batchStrip) return;
    Guarded([this, ids] {
        IHostAdapter* const host = Host();
        BatchThumbnails::Placeholder const placeholder =
            BatchThumbnails::MakePlaceholder(*transparentImage, batchStrip->GetMaximumItemSize());
        // A photo the host has just queued holds a fresh set: nothing but the
        // per-locale maps every set starts with, or nothing at all.
        QMap<int, QVariant> const fresh = FilterParametersMap().map;
        QList<int> const queuedIds = host->GetAllIDs();
        QList<int> queued;
        for (int const id : ids) {
            // One that failed to load on its way here has left the queue.
            if (!queuedIds.contains(id)) continue;
            queued << id;
            ImageInQueue entry = host->GetSourceImageAttributes(id);
            if (entry.parameters.map.isEmpty() || entry.parameters.map == fresh) {
                GetParametersMapForNewImage(entry.parameters);
                host->SetSourceImageAttributes(id, entry);
            }
            QString const name = QFileInfo(entry.path).fileName();
            batchStrip->AddThumbnailItem(id, *placeholder.image, name, name);
        }
        MakeFirstLoadablePhotoCurrent(queued);
    });
}

void FilterDialog::MakeFirstLoadablePhotoCurrent(QList<int> const& ids) {
    IHostAdapter* const host = Host();
    if (!host) return;
    for (int const id : ids) {
        if (!host->GetAllIDs().contains(id)) continue;
        // The new photo is selected before it becomes current: a control that
        // answers the new parameters hands them to the selected photos, and
        // must not overwrite the set of the photo selected before.
        if (batchStrip) {
            batchStrip->SetCurrentRow(batchStrip->RowOfId(id), QItemSelectionModel::ClearAndSelect,
                                      false, false, false);
        }
        UpdateForNewImage(host->GetCurrentFile(), id);
        if (host->GetCurrentFile() == id) return;
    }
}

void FilterDialog::PopulateBatchThumbnailWidget() {
    IHostAdapter* const host = Host();
    if (!host) return;
    filesAdded(host->GetAllIDs());
    if (batchStrip && host->NumberOfFiles() > 0) {
        int const row = host->GetAllIDs().indexOf(host->GetCurrentFile());
        batchStrip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, false, false, false);
    }
}

void FilterDialog::PropagateCurrentParametersToAllSelectedImagesInBatch() {
    if (!batchStrip) return;
    std::vector<int> ids;
    batchStrip->AddSelectedItemsToDirtyList(ids);
    for (int const id : ids) Host()->SetParametersMap(id, Live());
}

void FilterDialog::LowPriorityProcessing() {
    ProcessOneDirtyThumbnail();
}

void FilterDialog::MaximumItemSizeChanged(int) {
    if (batchStrip) batchStrip->AddAllItemsToDirtyList();
}

bool FilterDialog::SetAllBatchThumbnailsSelected(bool selected) {
    if (!batchStrip) return false;
    if (selected) {
        batchStrip->SetSelectedStateForAllThumbnails(true);
    } else {
        batchStrip->ClearSelection();
    }
    return true;
}

bool FilterDialog::ThumbnailWorkPending() const {
    return pendingThumbnailRead || batchRenders->Busy() ||
           (batchStrip && batchStrip->DirtyCount() > 0);
}

void FilterDialog::ProcessOneDirtyThumbnail() {
    IHostAdapter* const host = Host();
    if (!batchStrip || !host || !host->isStandAlone() || batchRenders->Busy()) return;
    int id = -1;
    // Memory that runs short for one thumbnail is reported once and ends
    // nothing else: the run and the other thumbnails go on.
    try {
        if (pendingThumbnailRead) {
            if (!pendingThumbnailRead->reading->Finished()) return;
            std::shared_ptr<PendingThumbnailRead> const read = std::move(pendingThumbnailRead);
            id = read->id;
            FinishThumbnailRead(*read);
            return;
        }
        id = batchStrip->TakeOneDirtyIndex();
        if (id < 0) return;
        ImageInQueue const entry = host->GetSourceImageAttributes(id);
        int const itemSize = batchStrip->GetMaximumItemSize();
        if (BatchThumbnails::HoldsCopyForSize(entry, itemSize)) {
            RenderOneThumbnail(id, entry);
            return;
        }
        StartThumbnailRead(id, entry.path, itemSize);
    } catch (std::bad_alloc const&) {
        ReportThumbnailOutOfMemory();
        if (id >= 0) ShowThumbnailPlaceholder(id);
    }
}

void FilterDialog::StartThumbnailRead(int id, QString const& path, int itemSize) {
    auto read = std::make_shared<PendingThumbnailRead>();
    read->id = id;
    read->itemSize = itemSize;
    // The photo open in the window is fitted from its pixels in memory: its
    // file read again would take as much memory again, beyond the room its
    // opening was told it needs.
    std::shared_ptr<Image<unsigned char> const> const open = Host()->OpenPhotoBytes(id);
    // Reading a large photo takes far longer than one small thumbnail's
    // render, so it runs on the pool and the next idle ticks pick it up.
    read->reading = Executor::Start({[copy = read->copy, path, itemSize, open] {
                                        *copy =
                                            open ? BatchThumbnails::MakeScaledCopy(
                                                       open->buffer, open->organization, itemSize)
                                                 : BatchThumbnails::ReadScaledCopy(path, itemSize);
                                        return kZkSuccess;
                                    }},
                                    Executor::Plan{.unwaited = true});
    pendingThumbnailRead = read;
}

void FilterDialog::FinishThumbnailRead(PendingThumbnailRead& read) {
    IHostAdapter* const host = Host();
    if (!host->GetAllIDs().contains(read.id)) return;
    ImageInQueue entry = host->GetSourceImageAttributes(read.id);
    using Outcome = BatchThumbnails::ScaledCopy::Outcome;
    BatchThumbnails::ScaledCopy copy = std::move(*read.copy);
    if (copy.outcome == Outcome::kUnreadable) {
        // The host tells the user and drops the photo, as for any photo it
        // cannot read; should the file read now after all, it is fitted here.
        PixelOrganization organization;
        std::shared_ptr<ZkImageBuffer> const pixels =
            host->ReadImageOnDisk(entry.path, organization, read.id);
        if (!pixels) return;
        copy = BatchThumbnails::MakeScaledCopy(*pixels, organization, read.itemSize);
    }
    if (copy.outcome == Outcome::kOutOfMemory) {
        // In a strip of many the photo is named.
        ReportThumbnailOutOfMemory(
            copy.refusal.isEmpty()
                ? QString()
                : tr("A thumbnail of '%1' cannot be made: %2").arg(entry.path, copy.refusal));
    }
    if (copy.outcome == Outcome::kDone) {
        entry.layerArea = copy.photoBounds;
        entry.selectionArea = copy.photoBounds;
        entry.documentArea = copy.photoBounds;
        entry.organization = copy.organization;
        entry.thumbnailImage = copy.image;
        entry.thumbnailScale = copy.scale;
        host->SetSourceImageAttributes(read.id, entry);
    }
    if (!entry.thumbnailImage) return;
    RenderOneThumbnail(read.id, entry);
}

void FilterDialog::RenderOneThumbnail(int id, ImageInQueue const& entry) {
    IHostAdapter* const host = Host();
    batchRenders->Start(
        {entry, host->GetParametersMap(id), batchFilter, host->isStandAlone(),
         host->ApplyingInNewLayer(), host->AutoSelecting()},
        [this, id](ZkResult result, std::shared_ptr<Image<unsigned char>> const& picture) {
            // A photo gone meanwhile has no thumbnail; one marked again (a new
            // look, a new size) is rendered again, and this picture is stale.
            if (batchStrip->RowOfId(id) < 0 || batchStrip->IsDirty(id)) return;
            if (result == kZkSuccess) {
                batchStrip->UpdateThumbnailImage(id, *picture, true);
                return;
            }
            // A failed or cancelled render leaves pixels nobody wrote.
            if (result == kZkOutOfMemory) ReportThumbnailOutOfMemory();
            ShowThumbnailPlaceholder(id);
        });
}

void FilterDialog::ShowThumbnailPlaceholder(int id) {
    try {
        BatchThumbnails::Placeholder const placeholder =
            BatchThumbnails::MakePlaceholder(*transparentImage, batchStrip->GetMaximumItemSize());
        batchStrip->UpdateThumbnailImage(id, *placeholder.image, true);
    } catch (std::bad_alloc const&) {
        ReportThumbnailOutOfMemory();
    }
}

void FilterDialog::ReportThumbnailOutOfMemory(QString const& refusal) {
    if (thumbnailMemoryReported) return;
    thumbnailMemoryReported = true;
    // The strip's thumbnails, not the preview: a photo whose reading was
    // refused tells what it needs; otherwise, under the process's own limit,
    // the words give what it holds against that limit, as measured now.
    if (!refusal.isEmpty()) {
        FilterDialogPrompts().Warn(this, refusal);
        return;
    }
    QString text = tr("A thumbnail of the photos cannot be made for want of memory.");
    if (QString const held = HeldAgainstOwnLimitText(); !held.isEmpty()) {
        text += QLatin1Char(' ') + held;
    }
    FilterDialogPrompts().Warn(this, text);
}
