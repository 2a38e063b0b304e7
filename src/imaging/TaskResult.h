#pragma once

#include <new>
#include <utility>

#include "imaging/RenderException.h"
#include "imaging/ZkResult.h"

// The boundary of a render task: runs work and turns the way it ended into a
// result: a cancel into kZkAborted, exhausted memory into kZkOutOfMemory and
// any other exception into kZkFailed.
template <class Work>
ZkResult RunAsTask(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return kZkSuccess;
    } catch (RenderAbortException const&) {
        return kZkAborted;
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    } catch (...) {
        return kZkFailed;
    }
}

// The way back, for results that must travel on as exceptions: a cancel
// becomes RenderAbortException, kZkOutOfMemory std::bad_alloc, any other
// failure RenderException; success returns.
void ThrowIfFailed(ZkResult result);
