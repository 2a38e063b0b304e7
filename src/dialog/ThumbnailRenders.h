#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "framework/FilterParameters.h"
#include "framework/ImageInQueue.h"
#include "imaging/Executor.h"
#include "imaging/Image.h"
#include "imaging/ZkResult.h"

class Filter;

// Renders thumbnails off the window's thread, one at a time: the window
// starts one and goes on answering; the picture reaches it on its own thread,
// through the executor's handle, once the render has ended. A render that
// Stop or a newer Start overtakes, or whose owner goes, is cancelled, and its
// picture never arrives. GUI thread only, but for the renders themselves.
class ThumbnailRenders : public QObject {
    Q_OBJECT

public:
    // What a thumbnail is rendered from: the photo's small copy with its
    // areas, layout and seed, the look, and the filter that renders it (one
    // render through it at a time).
    struct Request {
        ImageInQueue entry;
        FilterParametersMap parameters;
        std::shared_ptr<Filter> filter;
        bool standalone = true;
        bool applyingInNewLayer = false;
        bool autoSelecting = false;
    };
    // The render's result and, on success, its picture.
    using Done =
        std::function<void(ZkResult result, std::shared_ptr<Image<unsigned char>> const& picture)>;

    explicit ThumbnailRenders(QObject* parent = nullptr);
    // Stops the running render and waits for it.
    ~ThumbnailRenders() override;

    // A render runs, or its picture has yet to reach this thread.
    bool Busy() const { return current != nullptr; }
    // Starts the render; done runs on this object's thread once it has ended.
    void Start(Request request, Done done);
    // Cancels the running render, drops its picture and waits until it has
    // ended: a render reads the live filter object's folders.
    void Stop();

private:
    struct Run;
    void Deliver(std::shared_ptr<Run> const& run);

    std::shared_ptr<Run> current;
    std::optional<Executor::Handle> running;
};
