#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "host/RenderAndSaveToDiskDelegate.h"
#include "sharing/FlickrTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QtFlickr;
class SelectingFiles;

// The dialog that uploads rendered photos to Flickr: it authorises the
// user's account through the browser, offers the photosets and the maker's
// group pool, and, on Upload, renders the chosen photos through the batch
// engine into a private temporary folder and uploads them one at a time,
// then fills the photoset and the group pool. Upload errors are shown when
// the dialog closes. The widgets carry object names by which tests find them.
class ToFlickrDialog : public QDialog, public RenderAndSaveToDiskDelegate {
    Q_OBJECT

public:
    ToFlickrDialog(QWidget* parent, QList<int> const& selectedIds);
    ~ToFlickrDialog() override;

    // False when the batch covers every queued photo.
    bool SelectedFileOnly();
    // True once a run has ended in which every photo of its batch reached
    // the service.
    bool EveryPhotoUploaded() const;

    bool CheckAbort() override;
    void UpdateProgress(double x) override;
    bool BeginRenderingAllImages(QStringList const& paths) override;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override;
    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override;
    int GetOutputLength() const override;
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& image, ZkResult result,
                                QString& messages) override;
    void FinishedRenderingAllImages(QString const& messages) override;
    // Each photo of a run gets a folder of its own, so that photos of one
    // name from different folders keep their files apart.
    QString GenerateSaveFileFullPath(QString const& source) const override;

    // The secret store's key of the account's token.
    static QString const TOKEN_SECRET_KEY;

public slots:
    // Escape and the close box cancel a running upload like Cancel does.
    void reject() override;

    void requestFinished(int reqId, QtfResponse response, QtfError error, void* userData);
    void addToGroupDone();
    void getGroupListDone(QtfError& error, QtfResponse& response);
    void getPhotoSetListDone(QtfError& error, QtfResponse& response);
    void RequestGroupList();
    void Authenticate();
    void ChangeUser();
    void ProcessAndUpload();
    void cancelUpload();
    void uploadUpdateSlot(int percent);
    void launchGroupPage(QString link);
    void AddToOurGroup();
    void linkClicked(QString link);

private:
    void BuildForm();
    void RestoreChoices();
    void StoreChoices();

    void checkTokenDone(QtfError& error, QtfResponse& response);
    void getFrobDone(QtfError& error, QtfResponse& response);
    void getTokenDone(QtfError& error, QtfResponse& response);

    void photoUploadFinished(int reqId, QtfError& error, QtfResponse& response);
    void createSetDone(QtfError& error, QtfResponse& response);
    void AddToPhotoSet(QString photoId);
    void AddtoPhotosetPump();
    void UploadNextPhoto();
    void AllDone();
    // A photo that was not written counts as rendered and uploaded, so the
    // run still reaches its end.
    void SkipPhoto();
    // After the last photo is counted: organise, or finish.
    void FinishWhenAllCounted();
    bool Organised() const;

    QtFlickr* flickr;
    QString groupId;

    QLabel* userName;
    QPushButton* changeButton;
    SelectingFiles* selectingFiles;
    QComboBox* photosetCombo;
    QCheckBox* publicBox;
    QCheckBox* friendsBox;
    QCheckBox* familyBox;
    QCheckBox* groupPoolBox;
    QLabel* joinGroupLabel;
    QComboBox* sizeCombo;
    QLineEdit* tagEdit;
    QCheckBox* autoTagBox;
    QPushButton* cancelButton;
    QPushButton* uploadButton;
    QLabel* waitLabel;
    QLabel* othersLink;
    QLabel* doneLabel;
    QLabel* completionLink;
    QLabel* progressLabel;
    QProgressBar* progressBar;

    QList<int> selectedIds;

    int checkTokenId = 0;
    int getFrobId = -2;
    int getTokenId = -2;
    int uploadId = 0;
    int photosetCreateId = 0;
    int photosetAddId = 0;
    int groupAddId = 0;
    int photosetListId = 0;
    int groupListId = 0;
    bool joinLinkUsed = false;

    // The run.
    bool running = false;
    bool cancelled = false;
    bool runDone = false;
    bool photosetRequestPending = false;
    int rendered = 0;
    int uploaded = 0;
    // The photos the service took (uploaded also counts failures).
    int delivered = 0;
    QString photosetId;
    QList<QtfPhoto> uploadQueue;
    QString uploadingPath;
    QList<QString> photosetQueue;
    QList<QString> groupQueue;
    QString autoTags;
    QString errorText;
    std::unique_ptr<QTemporaryDir> runFolder;
};
