#include "pipelines/SetupRenderStage.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "effects/layers/LayerPictureReading.h"
#include "imaging/AbortTester.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/FilmLookState.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> SetupRenderStage<T>::DivideIntoTasks(
    int, RenderParameters<T>* parameters) {
    return {std::make_shared<SetupRenderStageTask<T>>(this, parameters)};
}

template <class T>
void SetupRenderStage<T>::InputAreaDesired(IntRect const& outputRect, IntRect const&,
                                           RenderParameters<T> const* parameters, Vector2<int>&,
                                           IntRect& inputRect) {
    inputRect = LookOf(*parameters).Reads(outputRect);
}

template <class T>
double SetupRenderStage<T>::StageProgress(RenderParameters<T>* parameters) const {
    FilmLook<T> const& look = LookOf(*parameters);
    // Asked where the render is driven from, which may be the window's
    // thread: no file is read for it.
    double const decoded = LayerPixelsToRead(look.layerLists, look.layer, false);
    IntRect const block = parameters->output ? parameters->output->Bounds() : look.layer;
    double const rendered = std::max(1.0, double(block.Width()) * double(block.Height()));
    return kDecodedPixelWeight * decoded / rendered;
}

template <class T>
void SetupRenderStageTask<T>::Process() {
    RenderParameters<T> const& params = *this->parameters;
    FilmLook<T> const& look = LookOf(params);
    std::vector<MultipleLayers*> lists;
    for (auto const& [layers, text] : look.layerLists) {
        layers->SetValueWithText(text);
        lists.push_back(layers);
    }
    // A picture that several layers of the three lists name is decoded once,
    // at the size the render draws it. Before any is, by their headers, the
    // block's room is measured, once, and split between the pictures and the
    // block's work, or the render refused.
    LayerPictureReading reading(lists, look.layer, std::max(1, params.threads));
    double const total = reading.PixelsToDecode();
    // What the block takes stays reserved while it decodes, and goes with
    // its room to the main stage: a block that fails here lets it go.
    SettledBlockRoom room = SettleBlockRoom(look, params, reading);
    std::shared_ptr<ProgressUpdateSink> const sink = this->Progress();
    AbortTester const* const abort = params.abortTester;
    std::mutex reporting;
    double decoded = 0.0;
    // The pictures side by side on the render's threads, into memory or the
    // render's store, as many as the block's plan counts: the pool starts no
    // more for them. A cancel is heard within a row, or a part of a scan,
    // and while a racy read waits (told no pixels): the window may be
    // waiting for it.
    Executor::ThreadsAtMost const bound(room.threads);
    reading.Read(
        [&](double pixels) {
            if (abort) abort->TestThrow();
            if (pixels <= 0.0) return;
            std::lock_guard const held(reporting);
            decoded += pixels;
            if (sink && total > 0.0) sink->Update(std::min(1.0, decoded / total));
        },
        room.threads, &room.pictures);
    // What the decoders held whole, kept for the next picture, goes back:
    // the room measured holds the block's pictures and its work, not them.
    if (reading.ToDecode() > 0) host_trim();
    FilmStateOf(params).KeepBlockRoom(params.blockIndex, room.work, std::move(room.reserved));
    if (sink) sink->Update(1.0);
}

template class SetupRenderStage<unsigned char>;
template class SetupRenderStage<unsigned short>;
template class SetupRenderStage<float>;
template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
