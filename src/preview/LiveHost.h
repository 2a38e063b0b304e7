#pragma once

#include "framework/GeneralFilter.h"

class IHostAdapter;

// The host of the live filter object, or null while there is none.
inline IHostAdapter* LiveHost() {
    return pGenFilter ? pGenFilter->host : nullptr;
}
