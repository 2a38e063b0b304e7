// The main working window's photo commands (add, remove, select all), the
// double exposure and the look chosen in the strips, and its share of the
// filter dialog's parameter road.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QItemSelectionModel>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <vector>

#include "camera/CameraWindow.h"
#include "camera/DoubleExposureLayers.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoDialog.h"
#include "camera/VelmoOutputs.h"
#include "camera/myPushButton.h"
#include "dialog/DialogShell.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "host/LoadFailureBox.h"
#include "host/PhotoIntake.h"
#include "settings/SettingsTreeWidget.h"

namespace {

// Root key: the folder of the last photos or pictures chosen; the batch main
// window's open-file dialog shares it.
QString const kBrowseDirKey = QStringLiteral("BrowseDir");
// In FILTER_DIALOG_GROUP: bool, whether new photos get a random look.
QString const kRandomizeInitialParametersKey = QStringLiteral("Randomize Initial Parameters");

// Files the user chooses in the last folder chosen, which the first of
// them becomes; empty when the user cancels.
QStringList ChooseFiles(QWidget* parent, QString const& title, QString const& filter) {
    QString const start = QSettings().value(kBrowseDirKey, QString()).toString();
    QStringList const chosen = FilterDialogPrompts().ChooseFiles(parent, title, start, filter);
    if (!chosen.isEmpty()) {
        QSettings().setValue(kBrowseDirKey, QFileInfo(chosen.first()).absolutePath());
    }
    return chosen;
}

QString EmptyLayerList() {
    return MultipleLayers().GetValueAsText();
}

// What became of the chosen pictures once checked.
enum class Laid {
    kOverThePhoto,  // the first usable ones, or none were usable
    kOutdated,      // a later click of the button took their place
    kPhotoLeft,     // another photo was made current meanwhile
};

// The chosen pictures that can be laid over a photo, by their absolute paths,
// which the layers read as they stand, wherever the pictures lie: the user
// chose them. Each is judged here by its name alone (missing, not a regular
// file, not to be read), and those that pass are read and decoded off the
// window's thread, which opens none of them, so that the window answers
// while a damaged or too large one is found. Once every check has ended,
// `lay` has the first usable ones and tells what became of them; then the
// others (damaged, empty, no picture, gone, too large) are told of in one
// box, in the order chosen, with the words a photo that cannot be opened
// gets (a picture too large with the limits), and so are the usable ones
// beyond the most layers a list holds, which are left out, or the photo,
// named by its path, that they were not laid over since the user left it.
// Nothing comes when `window` is gone first.
void CheckChosenPictures(QStringList const& chosen, QString const& photo, QWidget* window,
                         std::function<Laid(QStringList const&)> lay) {
    QStringList paths;  // in the order chosen
    QHash<QString, LayerPictureFault> refused;
    std::vector<NamedLayerPicture> decoding;
    for (QString const& name : chosen) {
        QString const path = QDir::fromNativeSeparators(QFileInfo(name).absoluteFilePath());
        AllowChosenLayerPicture(path);
        paths << path;
        NamedLayerPicture const picture{QString(), path};
        if (LayerPictureFault const fault = LayerPictureNameFaultOf(picture.baseFolder, path);
            fault != LayerPictureFault::kNone) {
            refused.insert(path, fault);
        } else if (std::find(decoding.begin(), decoding.end(), picture) == decoding.end()) {
            // A picture chosen twice is decoded once.
            decoding.push_back(picture);
        }
    }
    auto const finish = [paths, photo, window,
                         lay = std::move(lay)](QHash<QString, LayerPictureFault> const& refused) {
        int const most = MultipleLayers::kMaximumLayers;
        QStringList lines;
        QStringList usable;
        for (QString const& path : paths) {
            if (auto const fault = refused.constFind(path); fault == refused.cend()) {
                usable << path;
            } else if (*fault == LayerPictureFault::kTooLarge) {
                lines << ChosenLayerPictureTooLargeText(path);
            } else {
                // A sound picture the check had no memory for is not called damaged.
                lines << LoadFailureBox::Text(path, nullptr,
                                              *fault == LayerPictureFault::kMemoryShort);
            }
        }
        Laid const laid = lay(usable.mid(0, most));
        if (laid == Laid::kPhotoLeft && !usable.isEmpty()) {
            lines << QCoreApplication::translate("VelmoDialog",
                                                 "The pictures chosen are not laid over '%1': "
                                                 "another photo was shown while they were read.")
                         .arg(photo);
        } else if (laid == Laid::kOverThePhoto && usable.size() > most) {
            lines << QCoreApplication::translate(
                         "VelmoDialog",
                         "Only the first %1 of the %2 pictures chosen are laid over the photo.")
                         .arg(most)
                         .arg(usable.size());
        }
        if (!lines.isEmpty()) LoadFailureBox::Show(lines.join(QLatin1Char('\n')), window);
    };
    if (decoding.empty()) {
        finish(refused);
        return;
    }
    CheckLayerPicturesFully(
        window, decoding,
        [refused, decoding, finish](std::vector<LayerPictureFault> const& faults) mutable {
            for (std::size_t i = 0; i < decoding.size(); ++i) {
                if (faults[i] != LayerPictureFault::kNone) {
                    refused.insert(decoding[i].fileName, faults[i]);
                }
            }
            finish(refused);
        });
}

}  // namespace

void VelmoDialog::WireCommands() {
    auto const button = [this](CameraWindow::Button which) { return camera->GetButton(which); };
    connect(button(CameraWindow::AddPhotos), &QAbstractButton::clicked, this,
            &VelmoDialog::AddFiles);
    connect(button(CameraWindow::RemovePhotos), &QAbstractButton::clicked, this,
            &VelmoDialog::RemoveSelectedFiles);
    connect(button(CameraWindow::SelectAll), &QAbstractButton::clicked, this,
            &VelmoDialog::OnBatchSelectDeselectToggled);
    connect(button(CameraWindow::DoubleExposure), &QAbstractButton::clicked, this,
            &VelmoDialog::OnDoubleExposureClicked);
    connect(button(CameraWindow::Random), &QAbstractButton::clicked, this,
            &VelmoDialog::OnRandomClicked);
    // The Delete key alone: the standard delete sequence also holds Ctrl+D on
    // X11, which deselects the photos.
    auto* const remove = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    remove->setContext(Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, &VelmoDialog::RemoveSelectedFiles);

    BuildHelpMenu();
    randomizeAction = new QAction(tr("Randomize effects for new images"), this);
    randomizeAction->setCheckable(true);
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    randomizeAction->setChecked(settings.value(kRandomizeInitialParametersKey, false).toBool());
    connect(randomizeAction, &QAction::toggled, this, &VelmoDialog::OnRandomizeEffectsForNewImages);

    // Other hosts render the live set themselves when the window is accepted.
    IHostAdapter* const host = Host();
    bool const standAlone = host && host->isStandAlone();
    struct OutputButton {
        CameraWindow::Button button;
        VelmoOutput output;
        void (VelmoDialog::*slot)(bool);
    };
    for (OutputButton const& output :
         {OutputButton{CameraWindow::SaveToDisk, VelmoOutput::SaveToDisk,
                       &VelmoDialog::OnSaveClicked},
          OutputButton{CameraWindow::Flickr, VelmoOutput::Flickr,
                       &VelmoDialog::OnSaveToFlickrClicked},
          OutputButton{CameraWindow::Facebook, VelmoOutput::Facebook,
                       &VelmoDialog::OnSaveToFacebookClicked}}) {
        bool const available = standAlone && RegisteredVelmoOutput(output.output);
        button(output.button)->setEnabled(available);
        if (available) connect(button(output.button), &QAbstractButton::clicked, this, output.slot);
    }
}

QList<int> VelmoDialog::SelectedIds() const {
    return batchStrip ? batchStrip->GetIDsOfSelectedItems() : QList<int>();
}

void VelmoDialog::AddFiles() {
    Guarded([this] {
        QStringList const chosen = ChooseFiles(this, QStringLiteral("Open File"),
                                               QStringLiteral("JPEG Images(*.jpg *.jpeg)"));
        // A name typed into the dialog need not match its filter.
        PhotoIntake intake;
        for (QString const& path : chosen) intake.TakeFile(path);
        intake.HandTo(Host(), this);
    });
}

void VelmoDialog::RemoveSelectedFiles() {
    Guarded([this] {
        QList<int> ids = SelectedIds();
        if (IHostAdapter* const host = Host(); host && !ids.isEmpty()) host->removeFiles(ids);
    });
}

void VelmoDialog::OnBatchSelectDeselectToggled(bool) {
    Guarded([this] { SetAllBatchThumbnailsSelected(SelectedIds().size() == 1); });
}

void VelmoDialog::OnDoubleExposureClicked(bool) {
    Guarded([this] {
        IHostAdapter* const host = Host();
        if (!host || host->NumberOfFiles() == 0) return;
        myPushButton* const button = camera->GetButton(CameraWindow::DoubleExposure);
        // A later click outdates the pictures of one still being checked.
        int const choice = ++doubleExposureChoices;
        unsavedChanges = true;
        if (!button->isChecked()) {
            doubleExposuresChecked = choice;
            OnUIParameterChanged(kDoubleExposureKey, EmptyLayerList());
            AddStepToUndoStack();
            return;
        }
        QStringList const chosen =
            ChooseFiles(this, tr("Double Exposure"), QStringLiteral("Images(*.jpg *.jpeg)"));
        int const photo = host->GetCurrentFile();
        QString const photoPath = host->GetSourceImageAttributes(photo).path;
        CheckChosenPictures(
            chosen, photoPath, this, [this, choice, photo](QStringList const& pictures) {
                doubleExposuresChecked = std::max(doubleExposuresChecked, choice);
                if (choice != doubleExposureChoices) return Laid::kOutdated;
                // Chosen for the photo then current: another one's look is not its.
                IHostAdapter* const host = Host();
                if (!host || host->GetCurrentFile() != photo) {
                    return Laid::kPhotoLeft;
                }
                Guarded([this, &pictures] {
                    if (pictures.isEmpty()) {
                        camera->GetButton(CameraWindow::DoubleExposure)->setChecked(false);
                        return;
                    }
                    OnUIParameterChanged(kDoubleExposureKey, DoubleExposureLayers(pictures));
                    // A change of look as one from the strips: undo takes it away.
                    AddStepToUndoStack();
                });
                return Laid::kOverThePhoto;
            });
    });
}

void VelmoDialog::LoadSetting(QTreeWidgetItem* p_SettingItem) {
    Guarded([this, p_SettingItem] {
        if (factoryTree) {
            // Selecting would load the setting through the tree's own signal,
            // and not at all when the item was selected already; it is
            // loaded once here. No item clears the tree and loads nothing.
            {
                QSignalBlocker const quiet(factoryTree);
                factoryTree->setCurrentItem(p_SettingItem, 0, QItemSelectionModel::ClearAndSelect);
            }
            if (p_SettingItem) factoryTree->NewItemSelected();
        }
        unsavedChanges = true;
    });
}

void VelmoDialog::GetParametersMapForNewImage(FilterParametersMap& map) {
    FilterDialog::GetParametersMapForNewImage(map);
    if (lookStrips && randomizeAction && randomizeAction->isChecked()) {
        map = lookStrips->GenerateRandomFullParametersMap();
    }
    map.map.insert(kDoubleExposureKey, EmptyLayerList());
}

void VelmoDialog::CopyCurrentParametersToControls() {
    FilterDialog::CopyCurrentParametersToControls();
    MultipleLayers layers;
    layers.SetValueWithText(Live().GetParameter<QString>(kDoubleExposureKey));
    bool const shown = layers.Count() > 0 && layers.GetLayer(0)->IsVisible();
    if (camera->GetButton(CameraWindow::DoubleExposure)) {
        camera->GetButton(CameraWindow::DoubleExposure)->setChecked(shown);
    }
}

void VelmoDialog::OnRandomizeEffectsForNewImages() {
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    settings.setValue(kRandomizeInitialParametersKey, randomizeAction->isChecked());
}
