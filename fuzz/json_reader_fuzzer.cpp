// Any text given to the JSON reader ends in a value or a raised flag, within
// the nesting limit and without reading outside the text.
#include <cstddef>
#include <cstdint>

#include "sharing/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), qsizetype(size));
    bool error = false;
    json::ParseJSon(text, error);
    return 0;
}
