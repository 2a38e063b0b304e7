#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <functional>

#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "sharing/OutputPrompts.h"
#include "sharing/SaveDialog.h"
#include "support/OutputPath.h"

namespace save_test {

// Answers the output dialogs' questions in place of the user and keeps what
// they asked.
class AnsweringPrompts : public OutputPrompts {
public:
    bool AskWarningYesNo(QWidget*, QString const& title, QString const& text) override {
        warnings << title + QStringLiteral(" | ") + text;
        return answerYes;
    }
    QString ChooseFolder(QWidget*, QString const& title, QString const& start) override {
        folderQuestions << title + QStringLiteral(" | ") + start;
        return folderAnswer;
    }
    int RunDialog(QDialog& dialog) override {
        if (runDialog) return runDialog(dialog);
        if (auto* const text = dialog.findChild<QTextEdit*>()) {
            reports << text->toPlainText();
            dialog.grab().save(velmo::test::OutputPath(QStringLiteral("save_dialog_report.png")));
        }
        return QDialog::Accepted;
    }

    bool answerYes = true;
    QString folderAnswer;
    QStringList warnings;
    QStringList folderQuestions;
    QStringList reports;
    std::function<int(QDialog&)> runDialog;
};

// A save dialog whose batch calls the test back, to cancel or disturb a batch
// at a chosen photo.
class HookedSaveDialog : public SaveDialog {
public:
    using SaveDialog::SaveDialog;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override {
        SaveDialog::WillRenderImage(index, path, parameters);
        if (onWillRender) onWillRender(index);
    }
    // Between reading a photo and rendering it.
    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override {
        std::shared_ptr<ZkImageBuffer> read =
            SaveDialog::ReadImage(messages, organization, layer, document, selection);
        if (onRead) onRead(imageIndex);
        return read;
    }
    std::function<void(int)> onWillRender;
    std::function<void(int)> onRead;
};

template <class T>
T* Child(QObject& dialog, char const* name) {
    T* const child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The result codes the dialog finishes with, in order; empty while it stays open.
inline std::shared_ptr<QList<int>> Endings(QDialog& dialog) {
    auto endings = std::make_shared<QList<int>>();
    QObject::connect(&dialog, &QDialog::finished, [endings](int code) { endings->append(code); });
    return endings;
}
using Ends = QList<int>;

inline QByteArray Bytes(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The longer side of the picture in the file; 0 when it cannot be read.
inline int LongerSide(QString const& path) {
    QSize const size = QImageReader(path).size();
    return std::max(size.width(), size.height());
}

// A live Velmo look over a host of the test's own, photos made from the real
// photos of mate-backgrounds, and prompts that answer for the user.
class SaveTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFilmFilters(); }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        live = CreateGeneralFilter(&host, 2);
        ASSERT_NE(live, nullptr);
        QSettings().remove(QStringLiteral("FilterDialog"));
        // A home with a desktop folder, as most have.
        QDir::home().mkpath(QStringLiteral("Desktop"));
        SetOutputPrompts(&prompts);
    }
    void TearDown() override {
        SetOutputPrompts(nullptr);
        DeleteGeneralFilter(live);
        host.DestroyImagePyramid();
    }

    // A copy of the index-th smallest real photo scaled to the longer side
    // given, saved as JPEG at path.
    static void MakePhoto(QString const& path, int index, int longer) {
        QDir const real(QStringLiteral("/usr/share/backgrounds/mate/nature"));
        QStringList const names =
            real.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Size | QDir::Reversed);
        ASSERT_GT(names.size(), index) << "mate-backgrounds is not installed";
        QImage const photo(real.filePath(names[index]));
        ASSERT_FALSE(photo.isNull());
        ASSERT_TRUE(photo.scaled(longer, longer, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(path, "JPG", 90));
    }
    // n photos named photo0.jpg .. in the folder (the test's own when empty).
    QStringList Photos(int n, QString const& in = QString(), int longer = 480) {
        QString const where = in.isEmpty() ? folder.path() : in;
        QDir().mkpath(where);
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            paths << where + QStringLiteral("/photo%1.jpg").arg(i);
            MakePhoto(paths.last(), i, longer);
        }
        return paths;
    }
    // Queues the photos with the live look; their ids.
    QList<int> Queue(QStringList const& paths) {
        QList<int> ids;
        auto const connection = QObject::connect(&host, &StandaloneHostAdapter::FilesAdded,
                                                 [&ids](QList<int> added) { ids = added; });
        host.addFiles(paths);
        QObject::disconnect(connection);
        FilterParametersMap look;
        live->GetCurrentParameters(look);
        for (int const id : ids) host.SetParametersMap(id, look);
        return ids;
    }

    static void ChoosePreset(SaveDialog& dialog, int index) {
        auto* const box = Child<QComboBox>(dialog, "presetBox");
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void ClickSave(SaveDialog& dialog) { Child<QPushButton>(dialog, "saveButton")->click(); }

    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
    AnsweringPrompts prompts;
    QTemporaryDir folder;
};

}  // namespace save_test
