#pragma once

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "host/PhotoFiles.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"

namespace velmo::test {

// The host with the state the tests look into.
class InspectableHost : public StandaloneHostAdapter {
public:
    using StandaloneHostAdapter::currentBuffer;
    using StandaloneHostAdapter::currentImageIO;
    using StandaloneHostAdapter::pyramid;
    using StandaloneHostAdapter::sourceByteImage;
};

// Closes the next modal window (a message box, a colour dialog) once it is
// shown, rejecting it, and keeps its title and text; with a file name, grabs it
// first and saves it to that PNG in the build folder when the closer goes, so
// that a test limiting the size of written files never cuts the picture short.
class ModalCloser : public QObject {
public:
    explicit ModalCloser(QString png = QString()) : png(std::move(png)) {
        QTimer::singleShot(0, this, [this] { Poll(); });
    }
    ~ModalCloser() override {
        if (!png.isEmpty() && !shot.isNull()) shot.save(OutputPath(png));
    }
    QString title;
    QString text;
    QWidget* parent = nullptr;
    int closed = 0;

private:
    void Poll() {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            text = modal->property("text").toString();
            parent = modal->parentWidget();
            if (!png.isEmpty()) shot = modal->grab().toImage();
            ++closed;
            modal->close();
            return;
        }
        QTimer::singleShot(10, this, [this] { Poll(); });
    }

    QString png;
    QImage shot;
};

// A host with photos queued from files made in the test's folder.
class HostTest : public PhotoFileTest {
protected:
    // An RGB JPEG of the test pattern.
    QString Jpeg(QString const& name, int width, int height, QByteArray const& icc = {}) {
        JpegSpec spec;
        spec.width = width;
        spec.height = height;
        spec.icc = icc;
        return Put(name, MakeJpeg(spec));
    }
    // Queues the paths and answers their ids.
    QList<int> Queue(QStringList const& paths) {
        QList<int> ids;
        QObject::connect(&host, &StandaloneHostAdapter::FilesAdded, &host,
                         [&ids](QList<int> added) { ids = added; });
        host.addFiles(paths);
        QObject::disconnect(&host, &StandaloneHostAdapter::FilesAdded, &host, nullptr);
        return ids;
    }
    void TearDown() override { host.DestroyImagePyramid(); }

    InspectableHost host;
};

}  // namespace velmo::test
