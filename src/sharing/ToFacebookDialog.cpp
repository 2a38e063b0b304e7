/*
 * Signs the user in to Facebook, renders the chosen photos into a temporary folder and uploads
 * them while others still render. An accepted token test enables the Upload button;
 * ProcessAndUpload then settles the album and starts the host's batch, which calls back into this
 * dialog as its render delegate. Each file written is queued with the uploader, whose answers come
 * back to TransferEnded. Both halves advance one progress bar, and the run ends when that bar is
 * full, or at once when there are no photos. Stopping sets abortFlag and drops the run folder,
 * after which a photo that finishes rendering is ignored.
 */
#include "sharing/ToFacebookDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "effects/layers/LeftOutLayerPictures.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"
#include "sharing/FacebookSignInView.h"
#include "sharing/FacebookUploads.h"
#include "sharing/NumberedPath.h"
#include "sharing/PageProgressBar.h"
#include "sharing/SecretStore.h"
#include "sharing/SelectingFiles.h"

namespace {

// Without a default, a missing key gives an invalid QVariant, which reads as an empty string.
QVariant Stored(QString const& key, QVariant const& defaultValue = {}) {
    QSettings settings;
    settings.beginGroup(FACEBOOK_GROUP);
    return settings.value(key, defaultValue);
}

void Store(QString const& key, QVariant const& value) {
    QSettings settings;
    settings.beginGroup(FACEBOOK_GROUP);
    settings.setValue(key, value);
}

// The header picture with the product's name on it.
QPixmap HeaderPicture() {
    QPixmap picture(QStringLiteral(":/FB-header.png"));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    // Both texts share a rectangle inset by 16 pixels at each side; taking 4 off its bottom
    // centres them 2 pixels above the middle of the picture.
    painter.drawText(picture.rect().adjusted(16, 0, -16, -4), Qt::AlignVCenter | Qt::AlignLeft,
                     RegisteredProductName());
    font.setPixelSize(15);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(16, 0, -16, -4), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("to Facebook"));
    return picture;
}

}  // namespace

ToFacebookDialog::ToFacebookDialog(QWidget* parent, QList<int> const& selectedIds,
                                   std::chrono::seconds stallLimit)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      RenderAndSaveToDiskDelegate(nullptr, QString(), QString()),
      service(FacebookService::FromSettings()),
      secrets(CurrentSecretStore()),
      selectedIds(selectedIds) {
    // Without TLS, or without the application's id and HTTPS addresses, no
    // request may go out: say so once the dialog runs, and end it.
    QString refusal;
    if (!QSslSocket::supportsSsl()) {
        refusal = QStringLiteral("No SSL support");
    } else {
        refusal = service.SetupText();
    }
    if (!refusal.isEmpty()) {
        // The zero timer puts this off until the event loop runs. Calling reject here directly
        // would reach StopRun before uploads exists, and would come before the dialog is run.
        QTimer::singleShot(0, this, [this, refusal] {
            Inform(QCoreApplication::applicationName(), refusal, QMessageBox::Ok);
            reject();
        });
    }
    setWindowTitle(RegisteredProductName() + tr(": Upload to Facebook"));

    // Both helpers are children of the dialog, so they outlive the destructor's body, which still
    // calls StopRun on the uploader.
    graph = new FacebookGraph(service, this);
    graph->SetStallLimit(stallLimit);
    connect(graph, &FacebookGraph::TokenTested, this, &ToFacebookDialog::TokenTested);
    connect(graph, &FacebookGraph::AlbumsListed, this, &ToFacebookDialog::AlbumsListed);
    connect(graph, &FacebookGraph::AlbumCreated, this, &ToFacebookDialog::AlbumCreated);
    uploads = new FacebookUploads(this);
    uploads->SetStallLimit(stallLimit);
    connect(uploads, &FacebookUploads::TransferEnded, this, &ToFacebookDialog::TransferEnded);

    BuildLoginView();
    BuildForm();

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* const header = new QLabel(this);
    header->setPixmap(HeaderPicture());
    layout->addWidget(header, 0, Qt::AlignHCenter);
    layout->addWidget(formWidget);
    layout->addWidget(loginWidget);
    // The window follows its layout's size, so it resizes itself when the views are swapped or the
    // hidden rows of the form appear.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A stored name shows the form before the token has been tested; the Upload button stays
    // disabled until the test accepts it.
    ShowLoginView(Stored(FACEBOOK_NAME_STR).toString().isEmpty());

    if (refusal.isEmpty()) testToken();
}

void ToFacebookDialog::BuildLoginView() {
    loginWidget = new QWidget(this);
    loginLayout = new QVBoxLayout(loginWidget);
    loginLayout->addWidget(
        new QLabel(tr("Please authorize Velmo to upload photos to Facebook."), loginWidget));
    pageProgressBar = new myProgressBar(loginWidget);
    pageProgressBar->setTextVisible(false);
    loginLayout->addWidget(pageProgressBar);
    // An output that is not set up builds no sign-in page, and neither does
    // a place where the embedded browser cannot start.
    QString const unavailability = FacebookSignInView::Unavailability();
    // Where the view is not built, the notice label takes its place, and the methods that use
    // webView test it first.
    if (service.IsUsable() && unavailability.isEmpty()) {
        webView = new FacebookSignInView(loginWidget);
        webView->setMaximumSize(600, 500);
        connect(webView, &QWebEngineView::loadProgress, pageProgressBar, &QProgressBar::setValue);
        connect(webView, &QWebEngineView::urlChanged, this, &ToFacebookDialog::urlHasChanged);
        loginLayout->addWidget(webView);
    } else {
        signInRefusal = unavailability;
        signInNotice = new QLabel(signInRefusal, loginWidget);
        signInNotice->setWordWrap(true);
        loginLayout->addWidget(signInNotice);
    }
    auto* const stop = new QPushButton(tr("Stop Authorization"), loginWidget);
    stop->setObjectName(QStringLiteral("stopAuthorization"));
    // Accepting does not pass through reject, so here it is the destructor that calls StopRun.
    connect(stop, &QPushButton::clicked, this, &QDialog::accept);
    loginLayout->addWidget(stop, 0, Qt::AlignHCenter);
    // The shortcut belongs to the whole dialog and also fires while the form is shown;
    // ManualAuthorization checks for that itself.
    auto* const manual = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    manual->setContext(Qt::WindowShortcut);
    connect(manual, &QShortcut::activated, this, &ToFacebookDialog::ManualAuthorization);
}

void ToFacebookDialog::BuildForm() {
    formWidget = new QWidget(this);
    formGrid = new QGridLayout(formWidget);
    formGrid->setVerticalSpacing(20);
    auto const label = [this](QString const& text, int row, Qt::Alignment alignment) {
        auto* const widget = new QLabel(text, formWidget);
        formGrid->addWidget(widget, row, 0, alignment);
        return widget;
    };
    label(tr("Welcome:"), 0, Qt::AlignRight);
    auto* const nameRow = new QHBoxLayout;
    nameLabel = new QLabel(Stored(FACEBOOK_NAME_STR).toString(), formWidget);
    auto* const change = new QPushButton(tr("Change"), formWidget);
    connect(change, &QPushButton::clicked, this, &ToFacebookDialog::Authorize);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(change);
    formGrid->addLayout(nameRow, 0, 1);

    label(QStringLiteral("Posting:"), 1, Qt::AlignRight | Qt::AlignTop);
    scopeWidget = new SelectingFiles(static_cast<int>(selectedIds.size()));
    bool const selection = Stored(FACEBOOK_PROCESS_SELECTION_STR, true).toBool();
    scopeWidget->SelectedPicturesButton()->setChecked(selection);
    scopeWidget->AllPicturesButton()->setChecked(!selection);
    formGrid->addWidget(scopeWidget, 1, 1);

    label(QStringLiteral("Album:"), 2, Qt::AlignRight);
    albumBox = new QComboBox(formWidget);
    // The user may type a name that is not in the list; ProcessAndUpload then asks for a new album
    // of that name.
    albumBox->setEditable(true);
    albumBox->setEditText(Stored(FACEBOOK_ALBUM_STR).toString());
    formGrid->addWidget(albumBox, 2, 1);

    label(tr("Size:"), 3, Qt::AlignRight);
    sizeBox = new QComboBox(formWidget);
    // The data of each item is the length that GetOutputLength gives the renderer, with -1 for the
    // original size. The settings hold the index and not the length, so reordering the items would
    // change what a stored choice means. The default index 2 is the 640 pixel entry.
    sizeBox->addItem(tr("Original"), -1);
    sizeBox->addItem(tr("Large (1600 pixels long)"), 1600);
    sizeBox->addItem(tr("Medium (640 pixels long)"), 640);
    sizeBox->addItem(tr("Small (320 pixels long)"), 320);
    sizeBox->setCurrentIndex(Stored(FACEBOOK_RESIZE_INDEX_STR, 2).toInt());
    sizeBox->setSizePolicy(QSizePolicy::Maximum, sizeBox->sizePolicy().verticalPolicy());
    formGrid->addWidget(sizeBox, 3, 1);

    label(tr("Autotag:"), 4, Qt::AlignRight);
    autoTextBox = new QCheckBox(tr("Automatically add filename and settings."), formWidget);
    autoTextBox->setChecked(Stored(FACEBOOK_ADD_TAGS_STR, true).toBool());
    formGrid->addWidget(autoTextBox, 4, 1);

    auto* const buttons = new QHBoxLayout;
    cancelButton = new QPushButton(tr("Cancel"), formWidget);
    cancelButton->setDefault(true);
    uploadButton = new QPushButton(tr("Upload"), formWidget);
    // TokenTested enables this once Facebook has accepted the token.
    uploadButton->setEnabled(false);
    connect(cancelButton, &QPushButton::clicked, this, &ToFacebookDialog::cancelUpload);
    connect(uploadButton, &QPushButton::clicked, this, &ToFacebookDialog::ProcessAndUpload);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(uploadButton);
    formGrid->addLayout(buttons, 5, 1);

    waitLabel = new QLabel(QStringLiteral("While you\nwait..."), formWidget);
    formGrid->addWidget(waitLabel, 6, 0);
    communityLinkLabel =
        new QLabel(tr("<a href=\"%1\">See what others are doing!</a>")
                       .arg(service.community.toString(QUrl::FullyEncoded).toHtmlEscaped()),
                   formWidget);
    // This link opens the browser by itself and leaves the dialog open, unlike the one in
    // finishedLabel, which goes through linkClicked and closes it.
    communityLinkLabel->setOpenExternalLinks(true);
    formGrid->addWidget(communityLinkLabel, 6, 1);
    doneLabel = label(QStringLiteral("All done!"), 7, Qt::AlignRight);
    finishedLabel = new QLabel(formWidget);
    connect(finishedLabel, &QLabel::linkActivated, this, &ToFacebookDialog::linkClicked);
    formGrid->addWidget(finishedLabel, 7, 1);
    progressLabel = label(tr("Progress:"), 8, Qt::AlignRight);
    progressBar = new QProgressBar(formWidget);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    formGrid->addWidget(progressBar, 8, 1);
    // These rows appear as a run reaches them: the waiting row in ProcessAndUpload, the progress
    // row when rendering begins and the closing row in RunFinished.
    for (QWidget* const hidden : std::initializer_list<QWidget*>{
             waitLabel, communityLinkLabel, doneLabel, finishedLabel, progressLabel, progressBar}) {
        hidden->hide();
    }
}

// The form's choices are stored however the dialog was closed, after a cancel too. The widgets can
// still be read here because child objects are deleted only after this body has ended.
ToFacebookDialog::~ToFacebookDialog() {
    StopRun();
    QSettings settings;
    settings.beginGroup(FACEBOOK_GROUP);
    settings.setValue(FACEBOOK_ALBUM_STR, albumBox->currentText());
    settings.setValue(FACEBOOK_ADD_TAGS_STR, autoTextBox->isChecked());
    settings.setValue(FACEBOOK_RESIZE_INDEX_STR, sizeBox->currentIndex());
    settings.setValue(FACEBOOK_PROCESS_SELECTION_STR, SelectedFileOnly());
}

bool ToFacebookDialog::SelectedFileOnly() const {
    return !scopeWidget->AllPicturesButton()->isChecked();
}

bool ToFacebookDialog::EveryPhotoUploaded() const {
    // Closing the dialog after its run stops nothing that was sent.
    return runFinished && imageCount > 0 && deliveredCount == imageCount;
}

// The token is read anew at each call and not kept in a member, so one removed by Authorize is
// gone at once. With the system store, each call waits in a nested event loop.
QString ToFacebookDialog::Token() const {
    return secrets.Read(FACEBOOK_TOKEN_SECRET);
}

void ToFacebookDialog::ShowLoginView(bool login) {
    formWidget->setVisible(!login);
    loginWidget->setVisible(login);
}

void ToFacebookDialog::ShowInSignInView(QString const& html) {
    if (webView) {
        webView->setHtml(html, QUrl());
    } else {
        // Why there is no sign-in page stays in view.
        QString const why = signInRefusal.toHtmlEscaped();
        // The refusal is plain text and is escaped before it joins the HTML message.
        signInNotice->setText(why.isEmpty() ? html : why + QStringLiteral("<br /><br />") + html);
    }
}

void ToFacebookDialog::testToken() {
    QString const token = Token();
    if (token.isEmpty()) {
        // The constructor calls this too, so the sign-in waits for the event loop. With a token,
        // the answer arrives later in TokenTested.
        QTimer::singleShot(0, this, &ToFacebookDialog::Authorize);
    } else {
        graph->TestToken(token);
    }
}

void ToFacebookDialog::Authorize() {
    // Leaving before anything is removed keeps the stored token and name when the service is not
    // set up.
    if (!service.IsUsable()) return;
    // The old sign-in is forgotten before the new one succeeds: a user who gives up halfway is
    // signed out, and the next dialog opens on the login view.
    secrets.Remove(FACEBOOK_TOKEN_SECRET);
    Store(FACEBOOK_NAME_STR, QString());
    ShowLoginView(true);
    uploadButton->setEnabled(false);
    nameLabel->clear();
    ShowInSignInView(
        QStringLiteral("Please authorize Velmo to upload photos to your Facebook account."));
    pageProgressBar->caption = service.AuthorizeCaption();
    pageProgressBar->update();
    if (webView) {
        webView->clearFocus();
        // Each address the page moves to from here reaches urlHasChanged, which waits for the
        // login redirect.
        webView->load(service.AuthorizeAddress());
    }
}

// Takes addresses both from the embedded page and from the text pasted in ManualAuthorization, so
// the two ways of signing in share one path from here on.
void ToFacebookDialog::urlHasChanged(QUrl const& url) {
    if (webView) webView->setFocus(Qt::OtherFocusReason);
    LoginRedirect const redirect = ReadLoginRedirect(url.toString(), service.LoginSuccessAddress());
    switch (redirect.kind) {
        case LoginRedirect::kElsewhere:
            return;
        case LoginRedirect::kToken:
            // False means only that the secret will not outlast the session. The token can still
            // be read back, so the sign-in goes on after the message.
            if (!secrets.Write(FACEBOOK_TOKEN_SECRET, redirect.token)) {
                Inform(RegisteredProductName(),
                       tr("No secret store is available to keep your Facebook authorization, so "
                          "it is kept only until %1 quits.")
                           .arg(RegisteredProductName()),
                       QMessageBox::Ok);
            }
            testToken();
            return;
        case LoginRedirect::kFailure: {
            QString text = QStringLiteral(
                "There was an error while authorizing Velmo to post photos to your "
                "account.<br />Please try again.<br /> ");
            if (!redirect.reason.isEmpty()) text += "Error : " + redirect.reason.toHtmlEscaped();
            ShowInSignInView(text);
            // The message stays up for 5 seconds before Authorize loads the sign-in page over it.
            QTimer::singleShot(5000, this, &ToFacebookDialog::Authorize);
            return;
        }
    }
}

void ToFacebookDialog::ManualAuthorization() {
    if (!loginWidget->isVisible() || !service.IsUsable()) return;
    OpenInBrowser(service.AuthorizeAddress());
    // An empty answer asks again; Cancel closes the whole dialog. A pasted address that is not the
    // login redirect changes nothing, and the user can press the shortcut again.
    for (;;) {
        QString answer;
        if (!AskText(tr("Manual Authorization"), tr("Please paste text here"), answer)) {
            reject();
            return;
        }
        if (!answer.isEmpty()) {
            urlHasChanged(QUrl(answer));
            return;
        }
        Inform(tr("Manual Authorization"),
               tr("You need to paste the authorization URL here, or hit Cancel to exit"),
               QMessageBox::Ok);
    }
}

// Ends each token test in one of two ways: an accepted token opens the form and asks for the
// albums, while the other outcomes build a reason and offer another sign-in.
void ToFacebookDialog::TokenTested(FacebookTokenTest const& result) {
    QString reason;
    switch (result.outcome) {
        case FacebookTokenTest::kAccepted:
            ShowLoginView(false);
            Store(FACEBOOK_NAME_STR, result.name);
            nameLabel->setText(result.name);
            userId = result.userId;
            graph->ListAlbums(Token());
            uploadButton->setEnabled(true);
            uploadButton->setDefault(true);
            return;
        case FacebookTokenTest::kUnknownError:
            reason = QStringLiteral(
                "Failed to authenticate with Facebook.\nUnknown Error.\n"
                "Do you want to try again?");
            break;
        // However the request ended, the sign-in does not end in silence.
        case FacebookTokenTest::kNetworkError:
        case FacebookTokenTest::kRefused:
            reason = QStringLiteral(
                         "Failed to authenticate with Facebook.\n\"%1\"\n"
                         "Do you want to try again?")
                         .arg(result.reason);
            break;
    }
    if (Inform(QCoreApplication::applicationName(), reason, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes) {
        Authorize();
    } else {
        // The dialog closes only after this slot has returned to the graph object that called it.
        QTimer::singleShot(0, this, &ToFacebookDialog::reject);
    }
}

void ToFacebookDialog::AlbumsListed(QList<FacebookAlbum> const& albums, bool ok) {
    albumBox->clear();
    if (!ok) return;
    for (FacebookAlbum const& album : albums) albumBox->addItem(album.name, album.id);
    // Adding the first item to an empty box also selects it, which would replace the user's album
    // name; the stored name is put back over it.
    albumBox->setEditText(Stored(FACEBOOK_ALBUM_STR).toString());
}

void ToFacebookDialog::RequestAlbum() {
    albumCreationPending = true;
    // Rendering need not wait for the album: finished photos gather in the held uploader until
    // AlbumCreated gives it a target and releases it.
    uploads->SetHeld(true);
    newAlbumName = albumBox->currentText();
    graph->CreateAlbum(Token(), newAlbumName);
}

void ToFacebookDialog::AlbumCreated(QString const& createdId, QString const& failure) {
    albumCreationPending = false;
    albumId = createdId;
    // The photos still go out, to the user's own photos: the report says
    // where, rather than leaving the user to look for them in the album.
    if (albumId.isEmpty()) {
        errorText += QStringLiteral(
                         "Unable to create the album \"%1\": %2\nThe photos are posted to your "
                         "own photos instead.\n")
                         .arg(newAlbumName, failure);
    }
    // The target must be set before the hold is lifted, or the first waiting photo could go out
    // without the new album's address.
    uploads->SetTarget(service.PhotoUploadAddress(albumId), Token(), autoTextFlag);
    uploads->SetHeld(false);
}

// Starts one run: resets the counters and flags of the last one, makes the folder, settles the
// album and then starts rendering. The album comes first so that the uploader has a target, or is
// held, before the first file is queued.
void ToFacebookDialog::ProcessAndUpload() {
    errorText.clear();
    uploadedCount = deliveredCount = 0;
    runFinished = false;
    abortFlag = false;
    uploadButton->setEnabled(false);
    cancelButton->setDefault(true);
    // The choice is fixed for the whole run, so changing the check box meanwhile does not leave
    // some photos with a description and others without.
    autoTextFlag = autoTextBox->isChecked();
    renderedCount = 0;
    QString const album = albumBox->currentText().trimmed();
    // The trimmed name goes back into the box because RequestAlbum reads it from there; the name
    // searched for and the name created are then the same.
    albumBox->setEditText(album);
    // The search goes by the visible name, since the item data holds the album's id. It respects
    // case: with "Holiday" in the list, "holiday" makes a new album.
    int const existing = albumBox->findData(album, Qt::DisplayRole, Qt::MatchCaseSensitive);
    albumId.clear();
    waitLabel->show();
    communityLinkLabel->show();

    // The photos are rendered into a folder of this run that only the user
    // can read, and removed with it however the run ends.
    runFolder = std::make_unique<QTemporaryDir>();
    if (!runFolder->isValid()) {
        Inform(
            RegisteredProductName() + tr(": Upload Errors"),
            QStringLiteral("Unable to create a temporary folder: %1").arg(runFolder->errorString()),
            QMessageBox::Ok);
        runFolder.reset();
        // No album has been requested and no photo rendered yet, so the user can simply try again.
        uploadButton->setEnabled(true);
        return;
    }
    folder = runFolder->path();

    if (existing < 0) {
        RequestAlbum();
    } else {
        albumId = albumBox->itemData(existing).toString();
        uploads->SetTarget(service.PhotoUploadAddress(albumId), Token(), autoTextFlag);
    }

    QList<int> ids = selectedIds;
    if (!SelectedFileOnly() && pGenFilter && pGenFilter->host) ids = pGenFilter->host->GetAllIDs();
    if (ids.isEmpty()) {
        // Without photos no callback would ever fill the progress bar, so the run has to be ended
        // here.
        RunFinished();
        return;
    }
    RenderPhotos(ids);
}

void ToFacebookDialog::RenderPhotos(QList<int> const& ids) {
    // The named object lives until the call below has returned; an unnamed result would be
    // destroyed before the batch starts.
    GoingOnWithout const leftOut = TellLeftOutLayerPictures(this, ids);
    if (pGenFilter && pGenFilter->host) pGenFilter->host->RenderAllImagesWithDelegate(this, ids);
}

bool ToFacebookDialog::BeginRenderingAllImages(QStringList const& paths) {
    RenderAndSaveToDiskDelegate::BeginRenderingAllImages(paths);
    uploadedCount = 0;
    progressLabel->show();
    progressBar->show();
    progressBar->reset();
    // Each photo is worth 200 steps, 100 for rendering and 100 for uploading, so 3 photos give a
    // range of 0 to 600.
    progressBar->setRange(0, 200 * static_cast<int>(paths.size()));
    progressBar->setFormat(QStringLiteral("Uploading : %p%"));
    return true;
}

void ToFacebookDialog::WillRenderImage(int index, QString const& path,
                                       FilterParametersMap const& parameters) {
    RenderAndSaveToDiskDelegate::WillRenderImage(index, path, parameters);
    // Kept until FinishedRenderingImage queues this photo's file with it.
    if (autoTextFlag) currentDescription = PhotoDescription(path, parameters);
}

int ToFacebookDialog::GetOutputLength() const {
    return sizeBox->currentData().toInt();
}

// Answers the renderer's question whether to stop; StopRun sets the flag.
bool ToFacebookDialog::CheckAbort() {
    return abortFlag;
}

void ToFacebookDialog::UpdateProgress(double fraction) {
    // With 3 photos, 2 of them rendered, 1 uploaded and the third half rendered, this gives (1 +
    // 2) * 100 + 50 = 350 of 600, shown as 58%.
    progressBar->setValue((uploadedCount + renderedCount) * 100 + static_cast<int>(100 * fraction));
}

QString ToFacebookDialog::GenerateSaveFileFullPath(QString const& source) const {
    // Two sources of one name must not share a file while both wait.
    QString const path = RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
    auto const exists = [](QString const& candidate) { return QFileInfo::exists(candidate); };
    return exists(path) ? NumberedFreePath(path, exists) : path;
}

void ToFacebookDialog::FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output,
                                              ZkResult result, QString& messages) {
    // After a stop the run folder is gone, so nothing may be written or queued any more.
    if (abortFlag || !runFolder) return;
    // Only the file written now is uploaded: a photo that failed is never
    // replaced by the one before it.
    lastTargetPath.clear();
    RenderAndSaveToDiskDelegate::FinishedRenderingImage(output, result, messages);
    bool const written = result == kZkSuccess && output && !lastTargetPath.isEmpty() &&
                         QFileInfo::exists(lastTargetPath);
    // This has to be counted before CountEnded below; otherwise the bar would stand 100 short of
    // its end after a last photo that failed, and the run would not finish.
    renderedCount += 1;
    UpdateProgress(0);
    if (!written) {
        // The batch's messages name the failure; the photo has nothing to send.
        CountEnded();
        return;
    }
    if (IsTooSkinny(output->bounds.Width(), output->bounds.Height())) {
        errorText += QStringLiteral("File %1 is too skinny.  Facebook may not accept it.\n")
                         .arg(QFileInfo(lastTargetPath).fileName());
    }
    // From here the photo's end is reported by TransferEnded.
    uploads->Enqueue(lastTargetPath, autoTextFlag ? currentDescription : QString());
}

void ToFacebookDialog::FinishedRenderingAllImages(QString const& messages) {
    RenderAndSaveToDiskDelegate::FinishedRenderingAllImages(messages);
    if (abortFlag) return;
    errorText += messages;
    // The line break keeps errors added by later transfers on lines of their own.
    if (!messages.isEmpty() && !messages.endsWith(u'\n')) errorText += u'\n';
    // Photos the engine could not read never finish rendering: they end here.
    int const missing = imageCount - renderedCount;
    if (missing > 0) {
        renderedCount += missing;
        uploadedCount += missing;
        UpdateProgress(0);
        // This check stays inside the branch: with nothing missing, a full bar means that
        // CountEnded has already called RunFinished, and a second call would repeat the report.
        if (progressBar->value() == progressBar->maximum()) RunFinished();
    }
}

void ToFacebookDialog::TransferEnded(QString const&, QString const& lines) {
    // Empty lines mean that the photo arrived. A failed transfer still counts as ended, so that
    // one bad photo cannot hold up the run.
    if (lines.isEmpty()) ++deliveredCount;
    errorText += lines;
    CountEnded();
}

void ToFacebookDialog::CountEnded() {
    uploadedCount += 1;
    UpdateProgress(0);
    // The bar is full only when all photos are both rendered and ended, so uploads that overtake
    // the renderer do not finish the run early.
    if (progressBar->value() == progressBar->maximum()) RunFinished();
}

void ToFacebookDialog::RunFinished() {
    runFinished = true;
    // Nothing is left to send, so the rendered files can go before the report is shown.
    runFolder.reset();
    if (!errorText.isEmpty()) {
        Inform(RegisteredProductName() + tr(": Upload Errors"), errorText, QMessageBox::Ok);
    }
    progressBar->setFormat(QStringLiteral("Done"));
    finishedLabel->setText(
        QStringLiteral("<a href=\"%1\">Click here to see your pictures in Facebook!</a>")
            .arg(service.PhotosPageAddress(userId).toString(QUrl::FullyEncoded).toHtmlEscaped()));
    finishedLabel->show();
    doneLabel->show();
    cancelButton->setText(QStringLiteral("Close"));
    // Without this the button would still call reject, and the dialog would end as rejected after
    // a completed run.
    disconnect(cancelButton, &QPushButton::clicked, this, &ToFacebookDialog::cancelUpload);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept);
    activateWindow();
    raise();
}

// Called from reject and again from the destructor, so it must bear being run twice. The uploader
// stops before the folder is removed, because its waiting files lie in there.
void ToFacebookDialog::StopRun() {
    abortFlag = true;
    uploads->Stop();
    runFolder.reset();
}

void ToFacebookDialog::cancelUpload() {
    reject();
}

// Escape and the window's close button also arrive here through QDialog, so these stop the run
// just as Cancel does.
void ToFacebookDialog::reject() {
    StopRun();
    QDialog::reject();
}

void ToFacebookDialog::linkClicked(QString const& link) {
    OpenInBrowser(QUrl(link));
    accept();
}

QMessageBox::StandardButton ToFacebookDialog::Inform(QString const& title, QString const& text,
                                                     QMessageBox::StandardButtons buttons) {
    return AskPlain(this, QMessageBox::Information, title, text, buttons);
}

// The result tells a cancelled prompt from an empty answer, which ManualAuthorization treats
// differently: the first closes the dialog, the second asks again.
bool ToFacebookDialog::AskText(QString const& title, QString const& label, QString& answer) {
    bool ok = false;
    answer = QInputDialog::getText(this, title, label, QLineEdit::Normal, QString(), &ok);
    return ok;
}

void ToFacebookDialog::OpenInBrowser(QUrl const& address) {
    QDesktopServices::openUrl(address);
}
