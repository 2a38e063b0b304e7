#include "pipelines/FilmMainRenderStageTask.h"

#include "pipelines/FilmLookState.h"
#include "pipelines/LookDriver.h"
#include "pipelines/OperationCalls.h"

template <class T>
void FilmMainRenderStageTask<T>::Process() {
    // What the set-up stage reserved for the block goes as its work ends, by
    // whatever way.
    MemoryLedger::Reservation const reserved =
        FilmStateOf(*this->parameters).TakeBlockReservation();
    if (!this->tileImage) return;
    // The block's images stay alive while the task works, whatever its
    // caller does with its parameters.
    RenderParameters<T> const params = *this->parameters;
    // A block beside the source gets no input (a layer that does not start
    // at (0, 0) has such blocks): the look has no pixels of it to work from.
    if (!params.input) return;
    OperationCalls::NoProgress none;
    ProgressUpdateSink& sink = this->progress ? *this->progress : none;
    DriveLook(LookOf(params), params, *this->tileImage, sink, 0,
              FilmStateOf(params).BlockRoom(params.blockIndex));
}

template class FilmMainRenderStageTask<unsigned char>;
template class FilmMainRenderStageTask<unsigned short>;
template class FilmMainRenderStageTask<float>;
