#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "dialog/CheckboxControl.h"
#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "dialog/IntSliderControl.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/TestHostAdapter.h"
#include "imaging/Image.h"
#include "support/WaitUntil.h"

namespace dialog_test {

// A queue of in-memory photos: every id serves the same photo, scaled for
// the preview; photos are made current, keep their parameter sets and can
// be told to fail to load.
class QueueHost : public framework_test::TestHostAdapter {
public:
    QueueHost();

    ZkResult ReadScaledInputPixels(Image<unsigned char>& destination, Vector2<int> const& size,
                                   Interpolation quality) override;
    using TestHostAdapter::ReadScaledInputPixels;
    int GetCurrentFile() override { return current; }
    int NumberOfFiles() const override { return int(entries.size()); }
    QList<int> GetAllIDs() override { return entries.keys(); }
    bool SetCurrentImage(int id, bool interactive) override;
    void SetParametersMap(int id, FilterParametersMap const& set) override;
    FilterParametersMap GetParametersMap(int id) const override;
    ImageInQueue GetSourceImageAttributes(int id) const override { return entries.value(id); }
    void SetSourceImageAttributes(int id, ImageInQueue const& entry) override;
    QString GetDocumentName() override;
    bool Scripted() override { return scripted; }
    bool MultipleFiles() override { return entries.size() > 1; }
    // Records what the window takes out of the queue; the queue stays.
    void removeFiles(QList<int>& ids) override { removed += ids; }

    // Queues photos with the given ids.
    void Queue(QList<int> const& ids);

    std::shared_ptr<Image<unsigned char>> photo;
    QMap<int, ImageInQueue> entries;
    int current = -1;
    bool scripted = false;
    QList<int> unreadable;
    // Ids asked to become current, in order.
    QList<int> madeCurrent;
    // Ids asked to leave the queue, in order.
    QList<int> removed;
};

// Answers the dialog's boxes and addresses and records them.
class RecordingPrompts : public DialogPrompts {
public:
    RecordingPrompts() { SetFilterDialogPrompts(this); }
    ~RecordingPrompts() override { SetFilterDialogPrompts(nullptr); }

    bool OpenUrl(QUrl const& address) override {
        opened << address.toString();
        return openSucceeds;
    }
    void Warn(QWidget*, QString const& text) override { warnings << text; }
    bool ConfirmDiscard(QWidget*, QString const& text) override {
        discardQuestions << text;
        return discard;
    }
    QStringList ChooseFiles(QWidget*, QString const& title, QString const& folder,
                            QString const& filter) override {
        fileQuestions << title + QStringLiteral(" | ") + folder + QStringLiteral(" | ") + filter;
        return chosenFiles;
    }
    void Beep() override { ++beeps; }

    bool openSucceeds = true;
    QStringList opened;
    QStringList warnings;
    bool discard = true;
    QStringList discardQuestions;
    QStringList chosenFiles;
    QStringList fileQuestions;
    int beeps = 0;
};

class RecordingMessageBar : public QLabel, public IMessageBar {
public:
    RecordingMessageBar() : QLabel(QStringLiteral("messages")) {}
    QWidget* Widget() override { return this; }
    void CheckMessages() override { ++checks; }
    QString GetShowMessagesUrl() const override {
        return QStringLiteral("https://messages.test/show");
    }
    void OpenSundrelWebPage(QString const& link) override { openedPages << link; }

    int checks = 0;
    QStringList openedPages;
};

// The shell's answers of the tests: fixed addresses, recorded dialogs.
class RecordingShell : public DialogShell {
public:
    RecordingShell() { SetDialogShell(this); }
    ~RecordingShell() override { SetDialogShell(nullptr); }

    QString FullProductName() const override { return QStringLiteral("Velmo"); }
    QString CompanyUrl() const override { return QStringLiteral("https://www.tarnwick.test"); }
    QString ProductUrl() const override {
        return QStringLiteral("https://www.tarnwick.test/Velmo");
    }
    QString VideoTutorialUrl() const override {
        return QStringLiteral("https://www.tarnwick.test/videos");
    }
    QString OnlineForumUrl() const override {
        return QStringLiteral("https://www.tarnwick.test/forum");
    }
    QString ManualPath() const override {
        return QStringLiteral("/data/Tarnwick/Velmo/Product Manual.pdf");
    }
    Qt::WindowFlags DialogFlags() const override { return dialogFlags; }
    void ShowPreferences(QWidget*, std::function<void()> const& added) override {
        ++preferencesShown;
        if (added) added();
    }
    void ShowAbout(QWidget*) override { ++aboutShown; }
    IMessageBar* MakeMessageBar() override {
        lastBar = new RecordingMessageBar();
        return lastBar;
    }

    Qt::WindowFlags dialogFlags = Qt::Dialog;
    int preferencesShown = 0;
    int aboutShown = 0;
    RecordingMessageBar* lastBar = nullptr;
};

// A look with a small panel of its own: a "Color" tab with the filter
// density, the warmth and the preserve-brightness box.
class LookDialog : public FilterDialog {
public:
    LookDialog() : FilterDialog(nullptr) {}

    IntSliderControl* density = nullptr;
    IntSliderControl* warmth = nullptr;
    CheckboxControl* preserve = nullptr;

protected:
    void InitParameterControls() override;
};

using velmo::test::WaitUntil;

// Runs events until the dialog's settings trees have made the selections
// asked of them, as the opening setting a moment after the dialog opens.
bool SelectionsMade(FilterDialog const& dialog);

// Closes every modal box as soon as it shows, while it exists, and keeps
// each one's title and text.
class ModalBoxCloser : public QObject {
public:
    ModalBoxCloser();

    QStringList titles;
    QStringList texts;

private:
    void Poll();
};

// A Color Film live filter over a queue host with one photo (id 1), isolated
// settings store, factory folder (with "Neutral" and "Portraits/Soft") and
// user folder (with "Mine"), the locale pinned to en_US, recording shell
// and prompts.
class DialogTest : public testing::Test {
protected:
    static constexpr int kColorFilm = 1;
    static constexpr int kDensity = "CFfd"_key;
    static constexpr int kWarmth = "CFwa"_key;
    static constexpr int kPreserve = "CFpb"_key;

    DialogTest();
    ~DialogTest() override;

    // A dialog made and initialised as the filter object does.
    std::unique_ptr<FilterDialog> MakeDialog();
    std::unique_ptr<LookDialog> MakeLookDialog();
    FilterParameters& Live() { return scope->live->currentParameters; }
    // Writes a setting: the filter's defaults with the density and the names.
    void WriteSetting(bool user, QString const& category, QString const& name, int density);
    QString FactoryFolder() const;
    QString UserFolder() const;

    QTemporaryDir shared;
    QTemporaryDir dataHome;
    std::optional<framework_test::ScopedEnvironment> dataHomeVariable;
    QueueHost host;
    RecordingShell shell;
    RecordingPrompts prompts;
    std::optional<framework_test::LiveFilterScope> scope;
};

}  // namespace dialog_test
