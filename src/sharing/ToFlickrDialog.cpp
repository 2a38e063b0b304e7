/*
 * Builds the Flickr upload form, keeps its choices in the settings, and signs the user in through
 * a chain of asynchronous requests. Each request's id is stored in a member, and requestFinished
 * compares an arriving id with those members to pick the handler, which starts the next step. With
 * a stored token the chain is a single check; without one it goes from frob to browser approval to
 * token, and then through that same check. Passing the check enables Upload and requests the
 * photosets and the groups. The token goes through the secret store, while the user name and the
 * form's choices sit under FLICKR_GROUP in the settings.
 */
#include "sharing/ToFlickrDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/ProductIdentity.h"
#include "sharing/FlickrService.h"
#include "sharing/QtFlickr.h"
#include "sharing/SecretStore.h"
#include "sharing/SelectingFiles.h"
#include "sharing/UploadPrompts.h"

QString const ToFlickrDialog::TOKEN_SECRET_KEY = QStringLiteral("Flickr token");

namespace {

// Names an entry in the settings and also the attribute that Authenticate requests and
// checkTokenDone reads from the service's user element, so it can't be renamed as a mere settings
// key. The other keys below must stay as they are for choices already saved to be found again.
QString const kUsernameKey = QStringLiteral("username");
QString const kProcessSelectionKey = QStringLiteral("Process Selection");
QString const kPhotosetKey = QStringLiteral("Photoset");
QString const kPublicKey = QStringLiteral("Public");
QString const kFriendsKey = QStringLiteral("Friends");
QString const kFamilyKey = QStringLiteral("Family");
QString const kAddToOurGroupKey = QStringLiteral("AddToOurGroup");
QString const kResizeIndexKey = QStringLiteral("resizeIndex");
QString const kTagsKey = QStringLiteral("tags");
QString const kAddOurTagKey = QStringLiteral("AddOurTag");

QString const kErrorTitle = QStringLiteral("Error in Flickr Upload");
// The pause before each repeated membership query once the join link has been used. It is counted
// from the click or from the previous answer, so a slow answer delays the next query instead of
// overlapping it.
constexpr int kGroupPollMilliseconds = 2000;

// The address ends in a slash because BuildForm appends "pool/" to it for the link to the group's
// pictures.
QString GroupPage(QString const& groupId) {
    return QStringLiteral("https://www.flickr.com/groups/%1/").arg(groupId);
}

// Where several elements share the name, the multi-map gives the one read last. A name that is
// absent gives an empty tag, so callers see an empty value rather than a failure.
QtfTag FirstTag(QtfResponse const& response, QString const& name) {
    return response.value(name);
}

// The boxes of this dialog go through the current prompts object, so replacing that object changes
// who answers them.
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, QString const& title,
                                QString const& text, QMessageBox::StandardButtons buttons) {
    return CurrentUploadPrompts().Ask(parent, icon, title, text, buttons);
}

// Opens the address in the user's browser; a refusal is the user's to see,
// without the query, which carries the authorisation's frob and signature.
void OpenInBrowser(QWidget* parent, QUrl const& address) {
    if (!QDesktopServices::openUrl(address)) {
        Ask(parent, QMessageBox::Warning, RegisteredProductName(),
            ToFlickrDialog::tr("Unable to open '%1'.")
                .arg(address.toString(QUrl::RemoveQuery | QUrl::RemoveFragment)),
            QMessageBox::Ok);
    }
}

}  // namespace

// Exactly one of the four branches queues the next step, and each does so with a zero timer. The
// timer fires only once the event loop runs again, after the constructor has built the form; a
// direct call would use widgets that don't exist yet, or reject a dialog that isn't shown.
ToFlickrDialog::ToFlickrDialog(QWidget* parent, QList<int> const& selectedIds)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      RenderAndSaveToDiskDelegate(nullptr, QString(), QString()),
      selectedIds(selectedIds) {
    setWindowTitle(RegisteredProductName() + tr(": Upload to Flickr"));
    FlickrCredentials const credentials = FlickrCredentials::FromSettings();
    // Must be set before BuildForm, which writes the id into the texts of two links.
    groupId = credentials.groupId;
    flickr = new QtFlickr(credentials.apiKey, credentials.sharedSecret, this);
    connect(flickr, &QtFlickr::requestFinished, this, &ToFlickrDialog::requestFinished);
    connect(flickr, &QtFlickr::uploadProgress, this, &ToFlickrDialog::uploadUpdateSlot);

    if (!flickr->configurationProblem().isEmpty()) {
        // The Flickr button names the settings to fill in; nothing is asked.
        QTimer::singleShot(0, this, &ToFlickrDialog::reject);
    } else if (!CurrentSecretStore().Read(TOKEN_SECRET_KEY).isEmpty()) {
        // A stored token means the user has authorized before, so no question is asked. Whether
        // the token still holds is settled by the check in Authenticate.
        QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
    } else if (Ask(parentWidget(), QMessageBox::Question,
                   QStringLiteral("Authorize for Flickr Access"),
                   QStringLiteral("You need to authorize this product on Flickr so it can upload "
                                  "your photos.\nPress OK to launch the authorization or Cancel "
                                  "to go back."),
                   QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
        QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
    } else {
        QTimer::singleShot(0, this, &ToFlickrDialog::reject);
    }

    // Needed even when the dialog is about to be rejected: the widget pointers have no initial
    // value, and the destructor reads the widgets through StoreChoices. RestoreChoices has to
    // follow, as it fills those widgets.
    BuildForm();
    RestoreChoices();
}

void ToFlickrDialog::BuildForm() {
    QString const product = RegisteredProductName();
    auto* const outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    // Ties the dialog's size to its layout, so it grows and shrinks as hidden rows appear and
    // vanish, and the user can't resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* const header = new QLabel(this);
    header->setPixmap(QPixmap(QStringLiteral(":/Flickr-header.png")));
    header->setAlignment(Qt::AlignCenter);
    outer->addWidget(header, 0, Qt::AlignHCenter);
    auto* const grid = new QGridLayout;
    grid->setVerticalSpacing(20);
    outer->addLayout(grid);

    // Puts a caption in column 0 of the row and returns it, so that rows hidden at first can keep
    // a pointer for showing it later. The extra alignment pins the caption to the top where the
    // row's right side is tall.
    auto const label = [this, grid](QString const& text, int row, Qt::Alignment extra = {}) {
        auto* const l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | extra);
        grid->addWidget(l, row, 0, Qt::AlignRight | extra);
        return l;
    };
    // Generic so that the widget comes back with its own type and can be created, named and
    // assigned in one expression.
    auto const named = [](auto* widget, char const* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    label(tr("Welcome:"), 0);
    auto* const welcome = new QHBoxLayout;
    userName = named(new QLabel(QStringLiteral("Hello      "), this), "userName");
    changeButton = named(new QPushButton(tr("Change"), this), "change");
    // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger this one while
    // it has the focus, and ChangeUser discards the stored token.
    changeButton->setAutoDefault(false);
    welcome->addWidget(userName);
    welcome->addWidget(changeButton);
    grid->addLayout(welcome, 0, 1);

    label(QStringLiteral("Uploading:"), 1, Qt::AlignTop);
    selectingFiles = named(new SelectingFiles(int(selectedIds.size())), "selectingFiles");
    grid->addWidget(selectingFiles, 1, 1);

    label(tr("Photoset:"), 2);
    photosetCombo = named(new QComboBox(this), "photoset");
    // Editable so that a name can be typed that isn't among the account's photosets, or before
    // their list has arrived.
    photosetCombo->setEditable(true);
    grid->addWidget(photosetCombo, 2, 1);

    label(tr("Permission:"), 3, Qt::AlignTop);
    auto* const permissions = new QVBoxLayout;
    auto* const boxes = new QHBoxLayout;
    publicBox = named(new QCheckBox(QStringLiteral("Public"), this), "public");
    friendsBox = named(new QCheckBox(QStringLiteral("Friends"), this), "friends");
    familyBox = named(new QCheckBox(QStringLiteral("Family"), this), "family");
    boxes->addWidget(publicBox);
    boxes->addSpacing(20);
    boxes->addWidget(friendsBox);
    boxes->addSpacing(20);
    boxes->addWidget(familyBox);
    boxes->addStretch();
    permissions->addLayout(boxes);
    groupPoolBox = named(new QCheckBox(tr("Add to %1 group pool").arg(product), this), "groupPool");
    groupPoolBox->setToolTip(tr("Add your photos to the %1 group pool").arg(product));
    // This box and the join label below both start hidden. Once the group list arrives,
    // getGroupListDone shows exactly one of them, depending on membership.
    groupPoolBox->hide();
    permissions->addWidget(groupPoolBox);
    joinGroupLabel = named(
        new QLabel(
            tr("Share your pictures! <a href=\"%1\">Join our Group!</a>").arg(GroupPage(groupId)),
            this),
        "joinGroup");
    joinGroupLabel->setTextFormat(Qt::RichText);
    // With external links off, QLabel emits linkActivated instead of opening the page itself.
    // launchGroupPage needs that signal to start watching for the new membership.
    joinGroupLabel->setOpenExternalLinks(false);
    joinGroupLabel->hide();
    permissions->addWidget(joinGroupLabel);
    grid->addLayout(permissions, 3, 1);

    label(tr("Size:"), 4);
    sizeCombo = named(new QComboBox(this), "size");
    sizeCombo->setSizePolicy(QSizePolicy::Maximum, sizeCombo->sizePolicy().verticalPolicy());
    // Each item's data is the length in pixels, with -1 for the original size. The settings store
    // the item's index, not its length, so inserting or reordering items would change the meaning
    // of saved choices: index 2 is 640 pixels now.
    sizeCombo->addItem(tr("Original"), -1);
    sizeCombo->addItem(tr("Large (1600 pixels long)"), 1600);
    sizeCombo->addItem(tr("Medium (640 pixels long)"), 640);
    sizeCombo->addItem(tr("Small (320 pixels long)"), 320);
    grid->addWidget(sizeCombo, 4, 1);

    label(tr("Tag:"), 5);
    auto* const tags = new QHBoxLayout;
    tagEdit = named(new QLineEdit(this), "tags");
    autoTagBox = named(new QCheckBox(tr("Auto"), this), "autoTags");
    autoTagBox->setToolTip(tr("Tag your pictures with \"%1\".").arg(product));
    tags->addWidget(tagEdit);
    tags->addWidget(autoTagBox);
    grid->addLayout(tags, 5, 1);

    auto* const buttons = new QHBoxLayout;
    cancelButton = named(new QPushButton(tr("Cancel"), this), "cancel");
    uploadButton = named(new QPushButton(tr("Upload"), this), "upload");
    // Cancel answers Enter until checkTokenDone enables Upload and makes it the default instead.
    cancelButton->setDefault(true);
    uploadButton->setEnabled(false);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(uploadButton);
    grid->addLayout(buttons, 6, 1);

    waitLabel = label(QStringLiteral("While you\n  wait..."), 7);
    othersLink = named(
        new QLabel(tr("<a href=\"%1pool/\">See what others are doing!</a>").arg(GroupPage(groupId)),
                   this),
        "othersLink");
    othersLink->setTextFormat(Qt::RichText);
    othersLink->setOpenExternalLinks(true);
    grid->addWidget(othersLink, 7, 1);
    waitLabel->hide();
    othersLink->hide();

    doneLabel = label(QStringLiteral("All done!"), 8);
    completionLink =
        named(new QLabel(QStringLiteral("<a href=\"https://www.flickr.com/photos/me\">Click here "
                                        "to see your pictures in Flickr!</a>"),
                         this),
              "completionLink");
    // External links stay off, which is QLabel's default, so that a click reaches linkClicked,
    // which also closes the dialog.
    completionLink->setTextFormat(Qt::RichText);
    grid->addWidget(completionLink, 8, 1);
    doneLabel->hide();
    completionLink->hide();

    progressLabel = label(tr("Progress:"), 9);
    progressBar = named(new QProgressBar(this), "progress");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    grid->addWidget(progressBar, 9, 1);
    progressLabel->hide();
    progressBar->hide();

    connect(changeButton, &QPushButton::clicked, this, &ToFlickrDialog::ChangeUser);
    connect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    connect(uploadButton, &QPushButton::clicked, this, &ToFlickrDialog::ProcessAndUpload);
    connect(joinGroupLabel, &QLabel::linkActivated, this, &ToFlickrDialog::launchGroupPage);
    connect(completionLink, &QLabel::linkActivated, this, &ToFlickrDialog::linkClicked);
}

// Choices never saved take the defaults given here: selected pictures only, public, group pool and
// automatic tag on, and index 2, the medium size. The photoset is restored as text only, since its
// list is still to come; getPhotoSetListDone matches the two later.
void ToFlickrDialog::RestoreChoices() {
    QSettings settings;
    settings.beginGroup(FLICKR_GROUP);
    bool const selection = settings.value(kProcessSelectionKey, true).toBool();
    selectingFiles->SelectedPicturesButton()->setChecked(selection);
    selectingFiles->AllPicturesButton()->setChecked(!selection);
    photosetCombo->setEditText(settings.value(kPhotosetKey).toString());
    publicBox->setChecked(settings.value(kPublicKey, true).toBool());
    friendsBox->setChecked(settings.value(kFriendsKey, false).toBool());
    familyBox->setChecked(settings.value(kFamilyKey, false).toBool());
    groupPoolBox->setChecked(settings.value(kAddToOurGroupKey, true).toBool());
    sizeCombo->setCurrentIndex(settings.value(kResizeIndexKey, 2).toInt());
    tagEdit->setText(settings.value(kTagsKey).toString());
    autoTagBox->setChecked(settings.value(kAddOurTagKey, true).toBool());
}

// Must write the same keys that RestoreChoices reads. The user name isn't among them:
// getTokenDone, checkTokenDone and ChangeUser maintain it.
void ToFlickrDialog::StoreChoices() {
    QSettings settings;
    settings.beginGroup(FLICKR_GROUP);
    settings.setValue(kProcessSelectionKey, !selectingFiles->AllPicturesButton()->isChecked());
    settings.setValue(kFamilyKey, familyBox->isChecked());
    settings.setValue(kFriendsKey, friendsBox->isChecked());
    settings.setValue(kPublicKey, publicBox->isChecked());
    settings.setValue(kAddOurTagKey, autoTagBox->isChecked());
    settings.setValue(kAddToOurGroupKey, groupPoolBox->isChecked());
    settings.setValue(kResizeIndexKey, sizeCombo->currentIndex());
    settings.setValue(kPhotosetKey, photosetCombo->currentText());
    settings.setValue(kTagsKey, tagEdit->text());
}

// Saves the choices however the dialog was closed. The child widgets can still be read here
// because QWidget's destructor deletes them only after this body has finished. The collected
// upload errors appear in a box that holds up the destruction until it is answered.
ToFlickrDialog::~ToFlickrDialog() {
    StoreChoices();
    if (!errorText.isEmpty()) {
        Ask(this, QMessageBox::Information, RegisteredProductName() + tr(": Upload Errors"),
            errorText, QMessageBox::Ok);
    }
}

bool ToFlickrDialog::SelectedFileOnly() {
    return !selectingFiles->AllPicturesButton()->isChecked();
}

// Entered at the start, after a new token has been stored, and from ChangeUser. The secret store
// alone decides the path, so a caller that wants a fresh sign-in must remove the token first.
void ToFlickrDialog::Authenticate() {
    QString const token = CurrentSecretStore().Read(TOKEN_SECRET_KEY);
    if (!token.isEmpty()) {
        flickr->setToken(token);
        // The second list names the response elements wanted, each with the attributes to read:
        // perms for its text, user for its username. checkTokenDone relies on both.
        checkTokenId = flickr->get(
            {QStringLiteral("flickr.auth.checkToken")},
            {{QStringLiteral("perms"), QString()}, {QStringLiteral("user"), kUsernameKey}});
    } else {
        getFrobId =
            flickr->get({QStringLiteral("flickr.auth.getFrob")}, {{QStringLiteral("frob"), {}}});
    }
}

void ToFlickrDialog::getFrobDone(QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) {
        Ask(this, QMessageBox::Critical, kErrorTitle,
            QStringLiteral("getFrob:%1.\n Please try again.\n").arg(error.message),
            QMessageBox::Ok);
        reject();
        return;
    }
    // The frob links the browser approval to the later token request, so the same one must go into
    // both. The permission asked for here, "write", is the one checkTokenDone insists on.
    QString const frob = FirstTag(response, QStringLiteral("frob")).value;
    OpenInBrowser(this, flickr->authorizationUrl(frob, QStringLiteral("write")));
    // Holds back the token request until the user confirms, because Flickr exchanges a frob for a
    // token only after it has been approved on the web page.
    if (Ask(this, QMessageBox::NoIcon, QString(),
            QStringLiteral("Press Ok button when you have completed authorization through web "
                           "browser"),
            QMessageBox::Ok) == QMessageBox::Ok) {
        getTokenId = flickr->get({QStringLiteral("flickr.auth.getToken"), {{"frob", frob}}},
                                 {{QStringLiteral("token"), QString()},
                                  {QStringLiteral("user"), QStringLiteral("username,fullname")}});
    }
}

void ToFlickrDialog::getTokenDone(QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) {
        Ask(this, QMessageBox::Critical, kErrorTitle,
            QStringLiteral("token:%1.\n Please try again.\n").arg(error.message), QMessageBox::Ok);
        reject();
        return;
    }
    QString const token = FirstTag(response, QStringLiteral("token")).value;
    QString const user =
        FirstTag(response, QStringLiteral("user")).attrs.value(QStringLiteral("username"));
    flickr->setToken(token);
    // Saved before the check is queued, so that checkTokenDone finds the name in the settings and
    // needn't take it from the response.
    QSettings().setValue(FLICKR_GROUP + QLatin1Char('/') + kUsernameKey, user);
    if (!CurrentSecretStore().Write(TOKEN_SECRET_KEY, token)) {
        Ask(this, QMessageBox::Information, RegisteredProductName(),
            tr("No secret store is available to keep your Flickr authorization, so it is "
               "kept only until %1 quits.")
                .arg(RegisteredProductName()),
            QMessageBox::Ok);
    }
    userName->setText(user);
    // A new token passes through the same check as a stored one, which keeps the enabling of
    // Upload in checkTokenDone. The timer lets the current answer's handling return before the
    // next request is sent.
    QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
}

// A token can be valid and still not be enough: perms of "read", or no perms element at all,
// counts as a failure just like an error from the service.
void ToFlickrDialog::checkTokenDone(QtfError& error, QtfResponse& response) {
    QString failure;
    if (error.code != QtfError::NoError) {
        failure = error.message;
    } else if (!FirstTag(response, QStringLiteral("perms"))
                    .value.contains(QLatin1String("write"))) {
        failure = QStringLiteral("Not authorized to write.");
    }
    if (!failure.isEmpty()) {
        if (Ask(this, QMessageBox::Information, QCoreApplication::applicationName(),
                QStringLiteral("Failed to authenticate with Flickr.\n\"%1\"\nDo you want to try "
                               "again?")
                    .arg(failure),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            // Retries through ChangeUser rather than Authenticate, which would find the same token
            // in the store and check it again.
            QTimer::singleShot(0, this, &ToFlickrDialog::ChangeUser);
        } else {
            QTimer::singleShot(0, this, &ToFlickrDialog::reject);
        }
        return;
    }
    flickr->setToken(CurrentSecretStore().Read(TOKEN_SECRET_KEY));
    // The token lives in the secret store, apart from the settings file, and
    // may outlast the name kept there: the service's answer names the user.
    QString const usernamePath = FLICKR_GROUP + QLatin1Char('/') + kUsernameKey;
    QString user = QSettings().value(usernamePath).toString();
    if (user.isEmpty()) {
        user = FirstTag(response, QStringLiteral("user")).attrs.value(kUsernameKey);
        if (!user.isEmpty()) QSettings().setValue(usernamePath, user);
    }
    userName->setText(user);
    uploadButton->setEnabled(true);
    uploadButton->setDefault(true);
    // Sent together with the group request, neither waiting for the other; their separate ids tell
    // the answers apart. Titles and ids arrive as separate elements, which getPhotoSetListDone
    // pairs up.
    photosetListId =
        flickr->get({QStringLiteral("flickr.photosets.getList")},
                    {{QStringLiteral("photoset"), QStringLiteral("id")}, {"title", QString()}});
    RequestGroupList();
}

// Both entries have to go. A remaining token would send Authenticate back to the old account, and
// a remaining name would be shown by checkTokenDone in preference to the service's answer.
void ToFlickrDialog::ChangeUser() {
    QSettings().remove(FLICKR_GROUP + QLatin1Char('/') + kUsernameKey);
    CurrentSecretStore().Remove(TOKEN_SECRET_KEY);
    Authenticate();
}

// On an error the box keeps its text and simply offers no list.
void ToFlickrDialog::getPhotoSetListDone(QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) return;
    // The multi-map gives the element read last first.
    QStringList titles;
    QStringList ids;
    // Prepending undoes the reversal: titles read as A, B come back as B, A and end up as A, B.
    // The ids are treated alike, so equal positions belong together.
    for (QtfTag const& tag : response.values(QStringLiteral("title"))) titles.prepend(tag.value);
    for (QtfTag const& tag : response.values(QStringLiteral("photoset")))
        ids.prepend(tag.attrs.value(QStringLiteral("id")));
    // Titles and ids are matched by position alone, so with unequal counts nothing is added,
    // rather than giving a title another photoset's id.
    if (titles.size() == ids.size()) {
        for (int i = 0; i < titles.size(); ++i) photosetCombo->addItem(titles[i], ids[i]);
        // Adding to an empty combo box selects its first item, which nobody chose, so the
        // selection is cleared.
        photosetCombo->setCurrentIndex(-1);
    }
    QString const stored =
        QSettings().value(FLICKR_GROUP + QLatin1Char('/') + kPhotosetKey).toString();
    // Selects the saved photoset so that its id is current; "Trip" doesn't match "trip". A name
    // not found gives index -1, which empties the edit field, so the text has to be set after this
    // call and not before.
    photosetCombo->setCurrentIndex(
        photosetCombo->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive));
    photosetCombo->setEditText(stored);
}

// After the join link is used, each answer without the membership schedules another query 2000 ms
// later. The answer that shows it clears joinLinkUsed, which ends the polling, and swaps the join
// label for the pool box. A failed request changes nothing and schedules nothing.
void ToFlickrDialog::getGroupListDone(QtfError& error, QtfResponse& response) {
    if (error.code != QtfError::NoError) return;
    bool member = false;
    for (QtfTag const& tag : response.values(QStringLiteral("group"))) {
        // The test for an empty id matters because a tag without an nsid also yields an empty
        // string, and the two would compare equal.
        if (!groupId.isEmpty() && tag.attrs.value(QStringLiteral("nsid")) == groupId) member = true;
    }
    if (member) joinLinkUsed = false;
    groupPoolBox->setVisible(member);
    joinGroupLabel->setVisible(!member);
    if (joinLinkUsed) {
        QTimer::singleShot(kGroupPollMilliseconds, this, &ToFlickrDialog::RequestGroupList);
    }
}

void ToFlickrDialog::launchGroupPage(QString link) {
    OpenInBrowser(this, QUrl(link));
    // Keeps getGroupListDone asking until the membership shows; without it the query below would
    // be the only one.
    joinLinkUsed = true;
    QTimer::singleShot(kGroupPollMilliseconds, this, &ToFlickrDialog::RequestGroupList);
}

void ToFlickrDialog::RequestGroupList() {
    // Without a group there is no membership to ask for, and its links stay
    // hidden.
    if (groupId.isEmpty()) return;
    // A newer query replaces the id, so a late answer to an older one no longer matches in
    // requestFinished and is dropped.
    groupListId = flickr->get({QStringLiteral("flickr.groups.pools.getGroups")},
                              {{QStringLiteral("group"), QStringLiteral("nsid")}});
}

// Closes through accept because reject is the path that cancels an upload.
void ToFlickrDialog::linkClicked(QString link) {
    OpenInBrowser(this, QUrl(link));
    accept();
}

// Routes by the ids stored when the requests were sent, so an answer must not be delivered before
// get has returned its id. An id that matches no member is ignored. Response and error are taken
// by value, which lets the handlers receive them as modifiable references.
void ToFlickrDialog::requestFinished(int reqId, QtfResponse response, QtfError error, void*) {
    if (reqId == uploadId) {
        photoUploadFinished(reqId, error, response);
    } else if (reqId == photosetCreateId) {
        createSetDone(error, response);
        AddtoPhotosetPump();
    } else if (reqId == photosetAddId) {
        // The pump runs again whether or not the photo was added; the error isn't passed on, so
        // one refusal doesn't stop the queue here.
        AddtoPhotosetPump();
    } else if (reqId == getFrobId) {
        getFrobDone(error, response);
    } else if (reqId == getTokenId) {
        getTokenDone(error, response);
    } else if (reqId == checkTokenId) {
        checkTokenDone(error, response);
    } else if (reqId == photosetListId) {
        getPhotoSetListDone(error, response);
    } else if (reqId == groupListId) {
        getGroupListDone(error, response);
    } else if (reqId == groupAddId) {
        addToGroupDone();
    }
}
