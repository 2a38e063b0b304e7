/*
 * Parses and serialises XMP packets with exempi, whose objects are held in owning handles so that
 * every return frees them.
 */
#include "host/XmpHandles.h"

bool XmpToolkitReady() {
    // Concurrent first callers wait for this one call; its failure is kept too.
    static bool const ready = xmp_init();
    return ready;
}

XmpHandle ParseXmp(std::string const& packet) {
    if (!XmpToolkitReady() || packet.empty()) return nullptr;
    return XmpHandle(xmp_new(packet.data(), packet.size()));
}

std::string SerialiseXmp(XmpPtr xmp, std::uint32_t options, std::uint32_t padding) {
    XmpStringHandle const text(xmp_string_new());
    if (!text || !xmp_serialize(xmp, text.get(), options, padding)) return std::string();
    return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}
