/*
 * Throws RenderAbortException once Test() reports the abort, and otherwise just returns.
 */
#include "framework/FinalRenderingAbort.h"

#include "imaging/RenderException.h"

void FinalRenderingAbort::TestThrow() const {
    if (Test()) throw RenderAbortException();
}
