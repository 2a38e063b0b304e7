#pragma once

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <atomic>
#include <functional>

#include "framework/GeneralFilter.h"
#include "framework/InvertFilter.h"
#include "host/HostFixture.h"
#include "host/RenderAndSaveToDiskDelegate.h"

namespace velmo::test {

// The photos of mate-backgrounds, smallest first; empty when it is not installed.
inline QStringList RealPhotos() {
    QDir const folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList photos;
    for (QString const& name :
         folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Size | QDir::Reversed)) {
        photos.append(folder.filePath(name));
    }
    return photos;
}

// What the tests make the batch filter do before each tile; called on pool threads.
inline std::function<void(AbortTester const&)>& TileHook() {
    static std::function<void(AbortTester const&)> hook;
    return hook;
}

// The filter kind the batch tests render with: the inverting test filter,
// its tiles passing through TileHook.
constexpr int kBatchTestKind = 97;
// The last filter of that kind made, and how many were made.
inline std::shared_ptr<framework_test::InvertFilter>& LastTestFilter() {
    static std::shared_ptr<framework_test::InvertFilter> filter;
    return filter;
}
inline int& TestFiltersMade() {
    static int made = 0;
    return made;
}
inline void RegisterBatchTestKind() {
    GeneralFilter::RegisterFilterKind(kBatchTestKind, [] {
        auto filter = std::make_shared<framework_test::InvertFilter>();
        LastTestFilter() = filter;
        ++TestFiltersMade();
        filter->probe.beforeTile = [](int, int, AbortTester const& abort) {
            if (TileHook()) TileHook()(abort);
        };
        return filter;
    });
}

// The hidden main window's progress displays and cancel, for the queue render.
class TestHostWindow : public IHostWindow {
public:
    QWidget* Window() override { return &window; }
    bool CancelRequested() const override { return cancelWhen && cancelWhen(fileName); }
    QString CurrentFileName() const override { return fileName; }
    void SetCurrentFileName(QString const& name) override { fileName = name; }
    QLabel* FileCountLabel() override { return &fileCountLabel; }
    QProgressBar* FileCountBar() override { return &fileCountBar; }
    QLabel* ImageLabel() override { return &imageLabel; }
    QProgressBar* ImageBar() override { return &imageBar; }

    std::function<bool(QString const&)> cancelWhen;
    QString fileName;
    QWidget window;
    QLabel fileCountLabel{&window};
    QProgressBar fileCountBar{&window};
    QLabel imageLabel{&window};
    QProgressBar imageBar{&window};
};

// A host with a live filter object of the batch test kind, over photos copied
// or made in the test's folder.
class BatchTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        RegisterBatchTestKind();
        live = CreateGeneralFilter(&host, kBatchTestKind);
        ASSERT_NE(live, nullptr);
    }
    void TearDown() override {
        TileHook() = nullptr;
        LastTestFilter().reset();
        DeleteGeneralFilter(live);
        HostTest::TearDown();
    }
    // Copies of the n smallest real photos in the test's folder.
    QStringList CopiedPhotos(int n, QString const& folder = QString()) {
        QStringList const real = RealPhotos();
        QStringList copies;
        for (int i = 0; i < n && i < real.size(); ++i) {
            QString const copy =
                (folder.isEmpty() ? dir.path() : folder) + QStringLiteral("/photo%1.jpg").arg(i);
            QFile::copy(real[i], copy);
            copies.append(copy);
        }
        return copies;
    }

    IGeneralFilter* live = nullptr;
};

}  // namespace velmo::test
