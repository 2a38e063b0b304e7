/*
 * Runs one upload to Flickr, from the press of the upload button to the Close button.
 * ProcessAndUpload resets the run's state and hands the pictures to the host, which calls back as
 * each is read, rendered and saved. Saved files wait in uploadQueue and go out one at a time while
 * later pictures render. Once each picture is counted as both rendered and uploaded, the photoset
 * and group queues are worked off side by side, one request at a time in each. AllDone ends the
 * run, and cancelUpload ends it early.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "effects/layers/LeftOutLayerPictures.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ProductIdentity.h"
#include "sharing/FlickrAutoTags.h"
#include "sharing/QtFlickr.h"
#include "sharing/SelectingFiles.h"
#include "sharing/ToFlickrDialog.h"
#include "sharing/UploadPrompts.h"

namespace {

// Flickr takes its yes/no arguments as the strings 1 and 0.
QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

void ToFlickrDialog::ProcessAndUpload() {
    errorText.clear();
    rendered = uploaded = delivered = 0;
    cancelled = false;
    runDone = false;
    photosetAddId = photosetCreateId = uploadId = 0;
    photosetRequestPending = false;
    photosetId.clear();
    uploadQueue.clear();
    photosetQueue.clear();
    groupQueue.clear();

    if (!groupId.isEmpty()) {
        othersLink->show();
        waitLabel->show();
    }
    // Trimming comes before the lookup, so "Holiday " finds an existing "Holiday" instead of
    // creating a second photoset. The match is case-sensitive, so "holiday" still makes a new one.
    photosetCombo->setEditText(photosetCombo->currentText().trimmed());
    int const existing = photosetCombo->findText(photosetCombo->currentText(),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing >= 0) {
        // -1 is no request's id: it only has to differ from 0, which AddToPhotoSet takes to mean
        // that the photoset must still be created.
        photosetCreateId = -1;
        photosetId = photosetCombo->itemData(existing).toString();
    }
    uploadButton->setEnabled(false);
    cancelButton->setDefault(true);

    // The rendered photos are the user's: they go into a folder of this run
    // that only the user can read, and leave with it.
    runFolder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmo-flickr-XXXXXX"));
    if (!runFolder->isValid()) {
        errorText += QStringLiteral("Unable to create a temporary folder for the upload: %1\n")
                         .arg(runFolder->errorString());
        runFolder.reset();
        AllDone();
        return;
    }
    folder = runFolder->path();

    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    // Without a host the list stays empty, and the check below returns before host is
    // dereferenced.
    QList<int> const ids = !host                                              ? QList<int>()
                           : selectingFiles->AllPicturesButton()->isChecked() ? host->GetAllIDs()
                                                                              : selectedIds;
    // From here on reject() cancels the run instead of just closing the dialog. AllDone and
    // cancelUpload clear the flag again.
    running = true;
    if (ids.isEmpty()) {
        AllDone();
        return;
    }
    // This has to stay a named local: it then lives until the render call below has returned.
    GoingOnWithout const leftOut = TellLeftOutLayerPictures(this, ids);
    host->RenderAllImagesWithDelegate(this, ids);
}

bool ToFlickrDialog::BeginRenderingAllImages(QStringList const& paths) {
    rendered = uploaded = 0;
    progressLabel->show();
    progressBar->show();
    progressBar->reset();
    // Each picture is worth 200 steps, 100 for rendering and 100 for uploading, so three pictures
    // make 600.
    progressBar->setMaximum(200 * int(paths.size()));
    progressBar->setMinimum(0);
    progressBar->setFormat(QStringLiteral("Uploading : %p%"));
    return RenderAndSaveToDiskDelegate::BeginRenderingAllImages(paths);
}

void ToFlickrDialog::WillRenderImage(int index, QString const& path,
                                     FilterParametersMap const& parameters) {
    RenderAndSaveToDiskDelegate::WillRenderImage(index, path, parameters);
    // Kept for FinishedRenderingImage, which adds these tags to the picture being rendered now.
    autoTags = AutomaticTagText(RegisteredProductName(), parameters);
    QDir(folder).mkpath(QString::number(index));
}

std::shared_ptr<ZkImageBuffer> ToFlickrDialog::ReadImage(QString& messages,
                                                         PixelOrganization& organization,
                                                         IntRect& layer, IntRect& document,
                                                         IntRect& selection) {
    std::shared_ptr<ZkImageBuffer> buffer =
        RenderAndSaveToDiskDelegate::ReadImage(messages, organization, layer, document, selection);
    // The engine tells nobody else of a photo it cannot read.
    if (!buffer) SkipPhoto();
    return buffer;
}

// The length is the data of the chosen entry, not its label; an entry without a number gives 0.
int ToFlickrDialog::GetOutputLength() const {
    return sizeCombo->currentData().toInt();
}

// Each picture gets a subfolder named by its index, which WillRenderImage creates. Two pictures
// both called a.jpg thus become 0/a.jpg and 1/a.jpg and do not overwrite each other. Before a run
// has set the folder, the base class chooses the path.
QString ToFlickrDialog::GenerateSaveFileFullPath(QString const& source) const {
    if (folder.isEmpty()) return RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
    return folder + QLatin1Char('/') + QString::number(imageIndex) + QLatin1Char('/') +
           QFileInfo(source).fileName();
}

void ToFlickrDialog::FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& image,
                                            ZkResult result, QString& messages) {
    // The base class reports a failed save only by adding to messages, so a longer text after the
    // call means failure even when the render result is a success.
    qsizetype const before = messages.size();
    RenderAndSaveToDiskDelegate::FinishedRenderingImage(image, result, messages);
    bool const written = result == kZkSuccess && messages.size() == before;
    if (!written) {
        // A partly written file is never uploaded.
        if (result == kZkSuccess) QFile::remove(lastTargetPath);
        SkipPhoto();
        return;
    }
    QtfPhoto photo;
    photo.file = lastTargetPath;
    QString tags = tagEdit->text();
    if (autoTagBox->isChecked()) tags += QLatin1Char(' ') + autoTags;
    photo.args.insert(QStringLiteral("tags"), tags);
    photo.args.insert(QStringLiteral("is_public"), Flag(publicBox->isChecked()));
    photo.args.insert(QStringLiteral("is_family"), Flag(familyBox->isChecked()));
    photo.args.insert(QStringLiteral("is_friend"), Flag(friendsBox->isChecked()));
    uploadQueue.append(photo);
    // Starts the upload at once if none is under way; otherwise the photo waits for
    // photoUploadFinished to take it.
    UploadNextPhoto();
    ++rendered;
    UpdateProgress(0);
}

void ToFlickrDialog::FinishedRenderingAllImages(QString const& messages) {
    // The batch's read, render and save failures join the upload errors.
    errorText += messages;
    // The closing line break keeps upload errors that arrive later on lines of their own.
    if (!errorText.isEmpty() && !errorText.endsWith(QLatin1Char('\n')))
        errorText += QLatin1Char('\n');
}

// Counts a picture that will never be uploaded for both halves. Without the second count the sum
// would stay below 2 * imageCount and the run would not end.
void ToFlickrDialog::SkipPhoto() {
    ++rendered;
    ++uploaded;
    UpdateProgress(0);
    FinishWhenAllCounted();
}

void ToFlickrDialog::UploadNextPhoto() {
    // A nonzero uploadId means an upload is under way. Only one runs at a time, because
    // uploadingPath has room for a single file.
    if (uploadQueue.isEmpty() || uploadId != 0) return;
    QtfPhoto const photo = uploadQueue.takeFirst();
    uploadingPath = photo.file;
    uploadId = flickr->upload(photo, {{QStringLiteral("photoid"), QString()}});
}

void ToFlickrDialog::photoUploadFinished(int, QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) {
        errorText += QStringLiteral("Failed to upload photo %1. %2\n")
                         .arg(QFileInfo(uploadingPath).fileName(), error.message);
    } else {
        ++delivered;
        QString const id = response.value(QStringLiteral("photoid")).value;
        if (!id.isEmpty()) {
            // A hidden box can still be checked, so its state counts only while it is on offer.
            if (!groupPoolBox->isHidden() && groupPoolBox->isChecked()) groupQueue.append(id);
            AddToPhotoSet(id);
        }
    }
    // A failed upload is counted too, so that the run can end; only delivered tells the successes
    // apart.
    ++uploaded;
    UpdateProgress(0);
    QFile::remove(uploadingPath);
    // The id must be cleared before UploadNextPhoto, which does nothing while it is set.
    uploadId = 0;
    uploadingPath.clear();
    UploadNextPhoto();
    FinishWhenAllCounted();
}

void ToFlickrDialog::FinishWhenAllCounted() {
    // With three pictures the sum has to reach 6. One that is skipped adds 2 at once, the others 1
    // when rendered and 1 when uploaded.
    if (cancelled || runDone || rendered + uploaded < 2 * imageCount) return;
    if (photosetQueue.isEmpty() && groupQueue.isEmpty()) {
        AllDone();
        return;
    }
    progressBar->setFormat(QStringLiteral("Organizing %p%"));
    // The bar now counts requests, one for each queued photo, since creating a photoset uses up a
    // photo as well.
    progressBar->setMaximum(int(photosetQueue.size() + groupQueue.size()));
    progressBar->setMinimum(0);
    progressBar->setValue(0);
    AddToPhotoSet(QString());
    AddToOurGroup();
}

// Does two jobs: with an id it only queues the photo, with an empty one it sends the next request.
// For a new photoset and photos A, B and C, it creates the set with A as primary photo, then adds
// B and C, each after AddtoPhotosetPump has run. With an existing photoset it adds A right away.
void ToFlickrDialog::AddToPhotoSet(QString photoId) {
    QString const title = photosetCombo->currentText();
    if (title.isEmpty()) return;
    if (!photoId.isEmpty()) {
        photosetQueue.append(photoId);
        return;
    }
    if (photosetQueue.isEmpty()) return;
    if (photosetCreateId == 0) {
        photosetId.clear();
        photosetRequestPending = true;
        photosetCreateId =
            flickr->post({QStringLiteral("flickr.photosets.create"),
                          {{QStringLiteral("title"), title},
                           {QStringLiteral("primary_photo_id"), photosetQueue.takeFirst()}}},
                         {{QStringLiteral("photoset"), QStringLiteral("id")}});
    } else if (!photosetId.isEmpty() && photosetAddId == 0) {
        photosetRequestPending = true;
        photosetAddId = flickr->post({QStringLiteral("flickr.photosets.addPhoto"),
                                      {{QStringLiteral("photoset_id"), photosetId},
                                       {QStringLiteral("photo_id"), photosetQueue.takeFirst()}}},
                                     {});
    }
}

void ToFlickrDialog::createSetDone(QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) {
        errorText += QStringLiteral("Error creating %1 Photoset. %2\n")
                         .arg(photosetCombo->currentText(), error.message);
        // Without a photoset id AddToPhotoSet would send nothing more, and a queue left filled
        // would keep Organised() false for good.
        photosetQueue.clear();
        return;
    }
    photosetId = response.value(QStringLiteral("photoset")).attrs.value(QStringLiteral("id"));
    if (photosetId.isEmpty()) photosetQueue.clear();
}

void ToFlickrDialog::AddtoPhotosetPump() {
    photosetRequestPending = false;
    progressBar->setValue(progressBar->value() + 1);
    if (photosetQueue.isEmpty()) {
        if (Organised()) AllDone();
        return;
    }
    // Must be zero before the call below, which sends no further photo while an add request is
    // marked as open.
    photosetAddId = 0;
    AddToPhotoSet(QString());
}

void ToFlickrDialog::AddToOurGroup() {
    if (groupQueue.isEmpty()) return;
    groupAddId = flickr->post({QStringLiteral("flickr.groups.pools.add"),
                               {{QStringLiteral("photo_id"), groupQueue.takeFirst()},
                                {QStringLiteral("group_id"), groupId}}},
                              {});
}

void ToFlickrDialog::addToGroupDone() {
    groupAddId = 0;
    progressBar->setValue(progressBar->value() + 1);
    // True only after the last photo; the call below then finds an empty queue and returns.
    if (Organised()) AllDone();
    AddToOurGroup();
}

bool ToFlickrDialog::Organised() const {
    // Done only once neither chain still waits for the service.
    return photosetQueue.isEmpty() && groupQueue.isEmpty() && groupAddId == 0 &&
           !photosetRequestPending;
}

void ToFlickrDialog::AllDone() {
    if (runDone) return;
    runDone = true;
    running = false;
    // The same button now closes the dialog with accept; left connected, cancelUpload would also
    // mark the finished run as cancelled.
    disconnect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept);
    progressBar->setFormat(QStringLiteral("Done"));
    cancelButton->setText(tr("Close"));
    completionLink->show();
    doneLabel->show();
    activateWindow();
    raise();
}

// x is the finished share of the current upload. With two pictures rendered, one uploaded and the
// next half sent, the bar stands at 3 * 100 + 50 = 350.
void ToFlickrDialog::UpdateProgress(double x) {
    progressBar->setValue(int((rendered + uploaded) * 100 + 100.0 * x));
}

void ToFlickrDialog::uploadUpdateSlot(int percent) {
    // -1: the network layer does not know the size yet.
    if (percent >= 0) UpdateProgress(percent / 100.0);
}

// Skipped and failed pictures do not raise delivered, so a single one of them makes this false.
bool ToFlickrDialog::EveryPhotoUploaded() const {
    return runDone && !cancelled && imageCount > 0 && delivered == imageCount;
}

bool ToFlickrDialog::CheckAbort() {
    return cancelled;
}

void ToFlickrDialog::cancelUpload() {
    progressLabel->hide();
    progressBar->hide();
    // Makes CheckAbort answer true and keeps FinishWhenAllCounted from starting the photoset and
    // group requests.
    cancelled = true;
    running = false;
    photosetId.clear();
    uploadId = photosetCreateId = photosetAddId = 0;
    photosetQueue.clear();
    rendered = uploaded = 0;
    QDialog::reject();
}

// Qt also calls this for the Escape key and the window's close button, so these cancel a running
// upload just as the button does.
void ToFlickrDialog::reject() {
    if (running) {
        cancelUpload();
    } else {
        QDialog::reject();
    }
}
