#pragma once

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "pipelines/FilmLook.h"
#include "pipelines/PreparedOnce.h"

// What a film render keeps in its context: its look, made the first time a
// stage or a task of the render asks for it, from the render's record alone,
// so that every block gets the same. The look's picture layers are read as
// they stand when a step applies them, so the look may be made before the
// setup stage fills them.
template <class T>
class FilmLookState : public RenderContext::State {
public:
    FilmLook<T> const& Look(RenderRecord<T> const& record) {
        return look.Get([&] { return MakeLook(record); });
    }

    PreparedOnce<FilmLook<T>> look;

protected:
    // The look of the render the record describes.
    virtual FilmLook<T> MakeLook(RenderRecord<T> const& record) = 0;
};

// The look of the render the record belongs to.
template <class T>
FilmLook<T> const& LookOf(RenderRecord<T> const& record) {
    return static_cast<FilmLookState<T>&>(*record.context->state).Look(record);
}
