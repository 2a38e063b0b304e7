/*
 * Turns a task's result code back into an exception; codes not named here become RenderException.
 */
#include "imaging/TaskResult.h"

void ThrowIfFailed(ZkResult result) {
    switch (result) {
        case kZkSuccess:
            return;
        case kZkAborted:
            throw RenderAbortException();
        case kZkOutOfMemory:
            throw std::bad_alloc();
        default:
            throw RenderException();
    }
}
