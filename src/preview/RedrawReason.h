#pragma once

// Why the preview must be redrawn.
enum RedrawReason : int {
    // A tick of the dialog's redraw timer.
    kRedrawTick = 1,
    // The view's geometry or the photo changed: the running render is abandoned.
    kRedrawGeometry = 2,
    // The parameters, the setting or the split mode changed.
    kRedrawParameters = 3,
};
