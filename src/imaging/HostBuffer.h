#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "imaging/HostMemory.h"

// A buffer of host pixel memory (host_malloc) for what a decoder holds whole:
// mapped in huge pages and kept for the next one when freed, where a fresh
// buffer from the heap would be faulted in page by page every time.
struct HostFreed {
    void operator()(void* bytes) const { host_free(bytes); }
};
template <class T>
using HostBuffer = std::unique_ptr<T[], HostFreed>;

// `count` elements, not initialised. Throws std::bad_alloc.
template <class T>
HostBuffer<T> MakeHostBuffer(std::size_t count) {
    if (count > ~std::size_t{0} / sizeof(T)) throw std::bad_alloc();
    void* const bytes = host_malloc(static_cast<unsigned long>(count * sizeof(T)));
    if (!bytes) throw std::bad_alloc();
    return HostBuffer<T>(static_cast<T*>(bytes));
}
