#pragma once

#include "framework/GeneralFilter.h"
#include "imaging/RenderException.h"

class IHostAdapter;

// The host of the live filter object, or null while there is none.
inline IHostAdapter* LiveHost() {
    return pGenFilter ? pGenFilter->host : nullptr;
}

// The host a render step reads from: the render fails while there is none.
inline IHostAdapter& RequiredLiveHost() {
    IHostAdapter* const host = LiveHost();
    if (!host) throw RenderException();
    return *host;
}
