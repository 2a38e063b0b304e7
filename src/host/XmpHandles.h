#pragma once

#include <exempi/xmp.h>

#include <memory>
#include <string>
#include <type_traits>

// Owning handles for the exempi toolkit's objects, and the toolkit's start.

// Once per process: layer pictures are read on pool threads, and the toolkit
// is never shut down while one of them may still use it.
bool XmpToolkitReady();

struct XmpFreer {
    void operator()(XmpPtr xmp) const { xmp_free(xmp); }
};
using XmpHandle = std::unique_ptr<std::remove_pointer_t<XmpPtr>, XmpFreer>;

struct XmpStringFreer {
    void operator()(XmpStringPtr s) const { xmp_string_free(s); }
};
using XmpStringHandle = std::unique_ptr<std::remove_pointer_t<XmpStringPtr>, XmpStringFreer>;

// The packet parsed; null when it is not XMP.
XmpHandle ParseXmp(std::string const& packet);

// The packet as text; empty when it cannot be serialised.
std::string SerialiseXmp(XmpPtr xmp, std::uint32_t options, std::uint32_t padding);
