// What the dialog remembers between runs: window geometry, splitters, last
// tab, split mode and the last used parameter set.
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>

#include "dialog/ComboNoWheel.h"
#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "framework/SettingsXml.h"

namespace {

QString const kLastModeKey = QStringLiteral("Last Mode");
QString const kScreensKey = QStringLiteral("screens");
QString const kGeometryKey = QStringLiteral("geometry");
QString const kSettingsSplitterKey = QStringLiteral("SettingsTabSplitter");
QString const kAreaSplitterKey = QStringLiteral("FilterAreaVsBatchSplitter");
QString const kLastTabKey = QStringLiteral("last tab");
QString const kSplitModeKey = QStringLiteral("split mode");
QString const kLastUsedKey = QStringLiteral("last used");
// The last used set's own modified mark, where the set is stored marked
// modified whatever it is (StoresLastUsedAsModified).
QString const kLastUsedModifiedKey = QStringLiteral("last used modified");

QString InternalName() {
    return pGenFilter->filter->GetInternalFilterName();
}

QList<QRect> AvailableScreens() {
    QList<QRect> rects;
    for (QScreen const* screen : QGuiApplication::screens())
        rects.append(screen->availableGeometry());
    return rects;
}

// Whether the present screens offer, screen by screen, at least the room of
// those the window was saved on.
bool StoredScreensStillFit(QByteArray const& stored) {
    QDataStream in(stored);
    qint32 count = 0;
    in >> count;
    QList<QRect> const present = AvailableScreens();
    // An empty or truncated array puts the stream in an error state and counts as no fit. Extra
    // screens are accepted, missing ones are not: saved on two with one present, 1 < 2 gives
    // false.
    if (in.status() != QDataStream::Ok || count < 0 || present.size() < count) return false;
    for (int i = 0; i < count; ++i) {
        QRect rect;
        in >> rect;
        // Position counts as well as size, and passing false lets edges coincide, so an unchanged
        // screen fits itself. A stored 1920 by 1040 area fails against a present one of 1920 by
        // 1000.
        if (in.status() != QDataStream::Ok || !present[i].contains(rect, false)) return false;
    }
    return true;
}

}  // namespace

void FilterDialog::loadingGeometry() {
    // These defaults come first because each early return below leaves the window with them.
    resize(800, 600);
    move(100, 100);
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    if (!settings.contains(kScreensKey)) return;
    if (!StoredScreensStillFit(settings.value(kScreensKey).toByteArray())) return;
    if (settings.contains(kGeometryKey))
        restoreGeometry(settings.value(kGeometryKey).toByteArray());
}

void FilterDialog::savingGeometry() {
    QByteArray screens;
    {
        QDataStream out(&screens, QIODevice::WriteOnly);
        QList<QRect> const present = AvailableScreens();
        // The count goes first as a qint32, then one rectangle per screen. StoredScreensStillFit
        // reads the same layout, so the two must change together.
        out << qint32(present.size());
        for (QRect const& rect : present) out << rect;
    }
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    settings.setValue(kScreensKey, screens);
    settings.setValue(kGeometryKey, saveGeometry());
}

// Layout is restored first, then the parameters, and last the queued photos receive the resulting
// live set. A scripted host keeps its own parameters; otherwise the last used set of the given
// mode is loaded.
void FilterDialog::RestoreSettings(QString const& mode) {
    loadingGeometry();
    {
        QSettings settings;
        settings.beginGroup(FILTER_DIALOG_GROUP);
        if (settingsSplitter) {
            settingsSplitter->restoreState(settings.value(kSettingsSplitterKey).toByteArray());
        }
        if (areaSplitter)
            areaSplitter->restoreState(settings.value(kAreaSplitterKey).toByteArray());
        // The splitter states above are shared by all filters; the tab and split mode below are
        // kept per filter, with 0 where nothing is stored.
        settings.beginGroup(InternalName());
        if (tabArea) tabArea->setCurrentIndex(settings.value(kLastTabKey, 0).toInt());
        if (splitModeCombo) {
            splitModeCombo->setCurrentIndex(settings.value(kSplitModeKey, 0).toInt());
            // Setting an index the combo already has emits no change signal, so the handler is
            // called directly to bring the preview in line.
            HandleSplitModeChange();
        }
    }
    IHostAdapter* const host = Host();
    if (host && host->Scripted()) {
        // The host's parameters stay in force.
        bool const modified = Live().GetParameter<bool>("SEmo"_key);
        CopyCurrentParametersToControls();
        TriggerRedraw(kRedrawParameters);
        // The mark was read before the controls were filled and is written back here, so it keeps
        // the host's value whatever the steps between did to it.
        Live().SetParameter("SEmo"_key, modified);
        UpdateWindowTitle();
        AddStepToUndoStack();
        SelectLiveSettingInTree(modified);
    } else {
        LoadLastSettings(mode);
    }
    if (!host) return;
    QList<int> const ids = host->GetAllIDs();
    // The smaller count keeps ids[i] in range: three files but two ids give two passes.
    int const count = std::min<int>(host->NumberOfFiles(), ids.size());
    for (int i = 0; i < count; ++i) {
        ImageInQueue entry = host->GetSourceImageAttributes(ids[i]);
        entry.parameters = Live();
        host->SetSourceImageAttributes(ids[i], entry);
    }
}

// A run that was not accepted still stores geometry, splitters, tab and split mode, but leaves the
// last mode and the last used set as they were.
void FilterDialog::SaveSettings(bool accepted) {
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    if (accepted) settings.setValue(kLastModeKey, InternalName());
    savingGeometry();
    if (settingsSplitter) settings.setValue(kSettingsSplitterKey, settingsSplitter->saveState());
    if (areaSplitter) settings.setValue(kAreaSplitterKey, areaSplitter->saveState());
    // Keys written from here on land in the filter's own subgroup, so the last mode and the
    // splitters, which belong to the dialog's group, have to be written before it.
    settings.beginGroup(InternalName());
    if (tabArea) settings.setValue(kLastTabKey, tabArea->currentIndex());
    if (splitModeCombo) settings.setValue(kSplitModeKey, splitModeCombo->currentIndex());
    if (accepted) {
        // Working on a copy keeps the mark forced to true below out of the live set.
        FilterParameters stored = Live();
        if (StoresLastUsedAsModified()) {
            settings.setValue(kLastUsedModifiedKey, stored.GetParameter<bool>("SEmo"_key));
            stored.SetParameter("SEmo"_key, true);
        } else {
            // LoadLastSettings applies this key whenever it exists, so one left from an earlier
            // save would override the mark inside the newly stored set.
            settings.remove(kLastUsedModifiedKey);
        }
        QString text;
        // Without a serializer the text stays empty, which LoadLastSettings treats as nothing
        // stored.
        if (ISettingsXml* const xml = SettingsXml()) xml->WriteSettingsToXMLString(text, stored);
        settings.setValue(kLastUsedKey, text);
    }
}

void FilterDialog::LoadLastSettings() {
    LoadLastSettings(InternalName());
}

void FilterDialog::LoadLastSettings(QString const& mode) {
    Guarded([this, &mode] {
        FilterParameters set;
        pGenFilter->filter->InitializeParameters(set);
        QString text;
        QVariant shownModified;
        {
            QSettings settings;
            settings.beginGroup(FILTER_DIALOG_GROUP);
            settings.beginGroup(mode);
            text = settings.value(kLastUsedKey).toString();
            // Stays an invalid variant when no separate mark was stored, which is how the later
            // step knows to leave the live mark alone.
            shownModified = settings.value(kLastUsedModifiedKey);
        }
        if (text.isEmpty()) {
            LoadNeutralSettings();
            UpdateWindowTitle();
            return;
        }
        if (ISettingsXml* const xml = SettingsXml()) xml->ReadSettingsFromXMLString(text, set);
        bool const modified = set.GetParameter<bool>("SEmo"_key);
        if (!set.map.contains("SEmo"_key)) set.SetParameter("SEmo"_key, false);
        pGenFilter->UseTheseParameters(set);
        Live().SetParameter("SEmo"_key, modified);
        SelectLiveSettingInTree(modified);
        // The set reads as it did when it was stored.
        if (shownModified.isValid()) Live().SetParameter("SEmo"_key, shownModified.toBool());
        if (modified) AddStepToUndoStack();
        UpdateWindowTitle();
    });
}
