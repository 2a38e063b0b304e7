// Any text given to the reader of older settings ends in a parameter set, and
// a reading that stops on an error always says why.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "film/BlackAndWhite.h"

namespace {

// A film filter whose vocabulary holds keys of every stored type.
BlackAndWhite& Reader() {
    static BlackAndWhite* const filter = [] {
        auto* const f = new BlackAndWhite;
        f->RegisterParameterTypes();
        return f;
    }();
    return *filter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    FilterParametersMap parameters;
    QString errors;
    QString const text =
        QString::fromUtf8(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size));
    if (!Reader().UpdateSetting(text, parameters, errors) && !errors.endsWith(QLatin1Char('\n'))) {
        std::abort();
    }
    return 0;
}
