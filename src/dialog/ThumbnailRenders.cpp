#include "dialog/ThumbnailRenders.h"

#include <QtGlobal>
#include <atomic>
#include <exception>
#include <new>

#include "dialog/BatchThumbnails.h"
#include "framework/ProgressAbortDelegate.h"

// One render: its cancel, which the engine asks between blocks and turns
// into its tasks' abort, and what it hands back.
struct ThumbnailRenders::Run : ProgressAbortDelegate {
    bool CheckAbort() override { return cancelled.load(std::memory_order_acquire); }
    void UpdateProgress(double) override {}

    std::atomic<bool> cancelled{false};
    Done done;
    ZkResult result = kZkFailed;
    std::shared_ptr<Image<unsigned char>> picture;
};

ThumbnailRenders::ThumbnailRenders(QObject* parent) : QObject(parent) {}

ThumbnailRenders::~ThumbnailRenders() {
    Stop();
}

void ThumbnailRenders::Start(Request request, Done done) {
    Stop();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    current = run;
    try {
        running = Executor::StartAside([run, request = std::move(request)] {
            try {
                run->result = BatchThumbnails::RenderThumbnail(
                    request.entry, request.parameters, request.filter, request.standalone,
                    request.applyingInNewLayer, request.autoSelecting, run->picture, run.get());
            } catch (std::bad_alloc const&) {
                run->result = kZkOutOfMemory;
            } catch (...) {
                run->result = kZkFailed;
            }
            return kZkSuccess;
        });
    } catch (std::bad_alloc const&) {
        // No thread could be started for it: told as memory short.
        run->result = kZkOutOfMemory;
        Deliver(run);
        return;
    }
    // A render overtaken meanwhile still ends here, and is dropped.
    running->WhenFinished(this, [this, run] { Deliver(run); });
}

void ThumbnailRenders::Stop() {
    if (current) current->cancelled.store(true, std::memory_order_release);
    current.reset();
    if (running) {
        running->Cancel();
        running->Wait();
        running.reset();
    }
}

void ThumbnailRenders::Deliver(std::shared_ptr<Run> const& run) {
    if (run != current) return;
    current.reset();
    running.reset();
    // The owner may start the next render from here. Nothing it throws may
    // reach the event loop that delivered the picture.
    Done const done = std::move(run->done);
    try {
        done(run->result, run->picture);
    } catch (std::exception const& error) {
        qWarning("A thumbnail could not be shown: %s", error.what());
    }
}
