#pragma once

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "framework/RenderParameters.h"
#include "imaging/ImageTestSupport.h"

// The render record an effect reads, over a full-resolution layer rendered at
// a downscale factor; parameters are set by key.
template <class T>
struct EffectRender {
    FilterParameters parameters;
    imaging_test::CountingTester tester;
    RenderRecord<T> render;

    explicit EffectRender(IntRect const& layer, double downscale = 1.0) {
        render.layerRect = layer;
        render.selectionRect = layer;
        render.documentRect = layer;
        render.scaledLayerRect = layer.ScaledWithRounding(1.0 / downscale);
        render.scaledSelectionRect = render.scaledLayerRect;
        render.downscale = downscale;
    }
    EffectRender& Set(int key, int value) {
        parameters.SetParameter(key, value);
        return *this;
    }
    // Points the record at this object's parameters and tester (it may have moved).
    RenderRecord<T> const* get() {
        render.parameters = &parameters;
        render.abortTester = &tester;
        return &render;
    }
};

// An operation prepared for the render as a look prepares it: from its
// parameters and its frame.
template <class Operation, class T>
Operation Prepared(EffectRender<T> const& r) {
    return Operation(r.parameters, OperationFrame::Of(r.render));
}

// A sink that keeps what it is told.
inline ProgressRange Into(imaging_test::RecordingSink& sink) {
    return ProgressRange(&sink, 0.0, 1.0);
}

// One application of an operation over its whole image, every part of it
// reporting to sink from 0 to 1.
inline OperationRun OneRun(AbortTester const& abort, ProgressUpdateSink& sink, int threads = 1,
                           IntRect const& block = IntRect()) {
    return {abort, [&sink](int) { return ProgressRange(&sink, 0.0, 1.0); }, threads, block};
}
