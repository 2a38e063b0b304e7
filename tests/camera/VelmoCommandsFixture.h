#pragma once

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

#include "camera/CameraWindow.h"
#include "camera/RSSFeed.h"
#include "camera/VelmoDialog.h"
#include "camera/VelmoOutputs.h"
#include "camera/myPushButton.h"
#include "dialog/DialogTestKit.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "host/StandaloneHostAdapter.h"
#include "panels/MissingLayerPictures.h"
#include "settings/SettingsStore.h"
#include "support/LoopbackResponder.h"
#include "support/WaitUntil.h"

namespace velmo_window_test {

constexpr int kDoubleExposure = "MEly"_key;

// Records the addresses handed to the desktop's browser.
class Browser : public QObject {
    Q_OBJECT

public:
    QStringList opened;

public slots:
    void Open(QUrl const& url) { opened << url.toString(); }
};

struct OutputCall {
    QWidget* parent;
    QList<int> ids;
    int queued;
};

// Registers an output that records its calls and answers whether it covered
// every photo.
inline std::shared_ptr<QList<OutputCall>> RecordOutput(VelmoOutput output, bool coversEveryPhoto) {
    auto calls = std::make_shared<QList<OutputCall>>();
    RegisterVelmoOutput(
        output, [calls, coversEveryPhoto](QWidget* parent, QList<int> const& ids, int queued) {
            calls->append({parent, ids, queued});
            return coversEveryPhoto;
        });
    return calls;
}

// The main working window of a live Velmo look on the program's own host,
// over the factory looks of the source tree, with photos made from the real
// photos of mate-backgrounds. The boxes, file choices and pages are answered
// and recorded; the news come from this machine.
class VelmoCommandsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFilmFilters();
        RegisterSettingsStore();
    }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QSettings().clear();
        QSettings settings;
        settings.beginGroup(RSS_FEED_GROUP);
        settings.setValue(RSSFeed::s_FeedAddressKey, news.Address("/feed").toString());
        news.SetReply({200, Feed()});
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "Open");
        live = CreateGeneralFilter(&host, 2);
        ASSERT_NE(live, nullptr);
    }

    void TearDown() override {
        window.reset();
        for (VelmoOutput const output :
             {VelmoOutput::SaveToDisk, VelmoOutput::Flickr, VelmoOutput::Facebook}) {
            RegisterVelmoOutput(output, {});
        }
        DeleteGeneralFilter(live);
        host.DestroyImagePyramid();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    static QByteArray Feed() {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
               "<title>Tarnwick news</title><link>https://www.tarnwick.com/news</link>"
               "<description>What is new</description><item><title>New looks</title>"
               "<link>https://news.example/looks</link>"
               "<pubDate>Sat, 5 Dec 2026 10:00:00 +0000</pubDate></item></channel></rss>";
    }

    // The layer pictures the window reports missing are recorded, not shown.
    VelmoDialog& Open() {
        window = std::make_unique<VelmoDialog>(nullptr);
        window->Init();
        window->LayerPictures()->Report().SetReport(
            [this](QWidget*, QString const& name) { missingPictures << name; });
        return *window;
    }

    // n photos, copies of the real photos scaled to 320 pixels, in the
    // test's folder or the sub-folder given.
    QStringList Photos(int n, QString const& sub = QString(), QString const& suffix = "jpg") {
        QDir const real(QStringLiteral("/usr/share/backgrounds/mate/nature"));
        QStringList const names =
            real.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Size | QDir::Reversed);
        EXPECT_GE(names.size(), n) << "mate-backgrounds is not installed";
        QString const where = sub.isEmpty() ? folder.path() : folder.filePath(sub);
        QDir().mkpath(where);
        QStringList paths;
        for (int i = 0; i < n && i < names.size(); ++i) {
            paths << QDir(where).filePath(
                QStringLiteral("photo%1_%2.%3").arg(made++).arg(i).arg(suffix));
            QImage const photo(real.filePath(names[i]));
            EXPECT_TRUE(photo.scaled(320, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .save(paths.last(), "JPG", 90));
        }
        return paths;
    }

    // Queues the photos as the program hands them over; their ids.
    QList<int> Queue(QStringList const& paths) {
        QList<int> const before = host.GetAllIDs();
        host.addFiles(paths);
        QList<int> added = host.GetAllIDs();
        for (int const id : before) added.removeOne(id);
        return added;
    }

    QStringList QueuedPaths() {
        QStringList paths;
        for (int const id : host.GetAllIDs()) paths << host.GetSourceImageAttributes(id).path;
        return paths;
    }

    // The batch strip of queued photos.
    MultipleThumbnailsWidget& Strip() {
        auto* const strip =
            window->findChild<MultipleThumbnailsWidget*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_NE(strip, nullptr);
        return *strip;
    }

    // Selects exactly the rows given, leaving the current photo as it is.
    void SelectRows(QList<int> const& rows) {
        Strip().clearSelection();
        for (int const row : rows) Strip().item(row)->setSelected(true);
    }

    myPushButton* Button(CameraWindow::Button which) { return window->Camera()->GetButton(which); }
    // A double exposure's pictures are checked off the window's thread: the
    // click ends once they are laid or refused. As a user's, it comes after
    // the window has restored its look at start.
    void Click(CameraWindow::Button which) {
        if (which == CameraWindow::DoubleExposure) {
            EXPECT_TRUE(dialog_test::SelectionsMade(*window));
        }
        Button(which)->click();
        if (which == CameraWindow::DoubleExposure) {
            EXPECT_TRUE(velmo::test::WaitUntil([&] { return window->DoubleExposureSettled(); }));
        }
    }

    QString StoredLayers(int id) {
        return host.GetParametersMap(id).map.value(kDoubleExposure).toString();
    }
    QString LiveLayers() {
        return pGenFilter->currentParameters.map.value(kDoubleExposure).toString();
    }

    QTemporaryDir folder;
    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
    dialog_test::RecordingPrompts prompts;
    Browser browser;
    velmo::test::LoopbackResponder news;
    std::unique_ptr<VelmoDialog> window;
    QStringList missingPictures;
    int made = 0;
};

}  // namespace velmo_window_test
