#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

#include "host/RenderAndSaveToDiskDelegate.h"
#include "sharing/FacebookGraph.h"
#include "sharing/FacebookService.h"

class FacebookSignInView;
class FacebookUploads;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QVBoxLayout;
class QWidget;
class SecretStore;
class SelectingFiles;
class myProgressBar;

// The dialog that uploads rendered photos to an album of the user's Facebook
// account: the sign-in in an embedded browser, the token test, the album
// list, and the run that renders the photos into a private temporary folder
// and hands each one to the outside transfer program.
class ToFacebookDialog : public QDialog, public RenderAndSaveToDiskDelegate {
    Q_OBJECT

public:
    // The token is kept in the current secret store. A request or transfer
    // that makes no progress for the stall limit fails.
    ToFacebookDialog(QWidget* parent, QList<int> const& selectedIds,
                     std::chrono::seconds stallLimit = kServiceStallLimit);
    ~ToFacebookDialog() override;

    // True unless every queued photo was chosen.
    bool SelectedFileOnly() const;
    // True once a run has finished in which every photo of its batch
    // reached the service.
    bool EveryPhotoUploaded() const;

    bool BeginRenderingAllImages(QStringList const& paths) override;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override;
    void FinishedRenderingAllImages(QString const& messages) override;
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override;
    bool CheckAbort() override;
    void UpdateProgress(double fraction) override;
    int GetOutputLength() const override;
    QString GenerateSaveFileFullPath(QString const& source) const override;

public slots:
    void Authorize();
    void urlHasChanged(QUrl const& url);
    void ManualAuthorization();
    // Stops the run's transfers and removes its files, however it ends.
    void reject() override;

protected:
    // The information boxes; tests answer them.
    virtual QMessageBox::StandardButton Inform(QString const& title, QString const& text,
                                               QMessageBox::StandardButtons buttons);
    // The manual sign-in's question; false when cancelled.
    virtual bool AskText(QString const& title, QString const& label, QString& answer);
    // Starts the render of the ids; the batch engine's for the live filter.
    virtual void RenderPhotos(QList<int> const& ids);
    virtual void OpenInBrowser(QUrl const& address);

private slots:
    void ProcessAndUpload();
    void cancelUpload();
    void linkClicked(QString const& link);

private:
    void BuildForm();
    void BuildLoginView();
    void ShowLoginView(bool login);
    void ShowInSignInView(QString const& html);
    void testToken();
    void RequestAlbum();
    void TokenTested(FacebookTokenTest const& result);
    void AlbumsListed(QList<FacebookAlbum> const& albums, bool ok);
    void AlbumCreated(QString const& albumId, QString const& failure);
    void TransferEnded(QString const& path, QString const& errorText);
    void CountEnded();
    void RunFinished();
    void StopRun();
    QString Token() const;

    FacebookService service;
    SecretStore& secrets;
    bool albumCreationPending = false;
    QGridLayout* formGrid = nullptr;
    QVBoxLayout* loginLayout = nullptr;
    QWidget* formWidget = nullptr;
    QWidget* loginWidget = nullptr;
    QLabel* nameLabel = nullptr;
    QComboBox* sizeBox = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* uploadButton = nullptr;
    // Absent where the embedded browser cannot start; the notice says why.
    FacebookSignInView* webView = nullptr;
    QLabel* signInNotice = nullptr;
    QString signInRefusal;
    myProgressBar* pageProgressBar = nullptr;
    FacebookGraph* graph = nullptr;
    QComboBox* albumBox = nullptr;
    QString userId;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    int uploadedCount = 0;
    // The photos the service took (uploadedCount also counts failures).
    int deliveredCount = 0;
    bool runFinished = false;
    QString errorText;
    bool abortFlag = false;
    FacebookUploads* uploads = nullptr;
    // The run's private folder, removed with everything in it at its end.
    std::unique_ptr<QTemporaryDir> runFolder;
    QString albumId;
    // The name the album is being created under.
    QString newAlbumName;
    QString currentDescription;
    QCheckBox* autoTextBox = nullptr;
    bool autoTextFlag = false;
    int renderedCount = 0;
    QLabel* communityLinkLabel = nullptr;
    QLabel* waitLabel = nullptr;
    QLabel* finishedLabel = nullptr;
    QLabel* doneLabel = nullptr;
    QList<int> selectedIds;
    SelectingFiles* scopeWidget = nullptr;
};
