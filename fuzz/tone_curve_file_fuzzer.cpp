// Any bytes given to the tone curve file reader end in a curve or a refusal;
// a curve it takes writes out and reads back to the same channel texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "panels/ToneCurveFile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::optional<FlattenedToneCurve> const curve = ParseToneCurveFile(
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size)));
    if (!curve) return 0;
    std::optional<FlattenedToneCurve> const again =
        ParseToneCurveFile(ToneCurveFileText(*curve).toUtf8());
    if (!again) std::abort();
    for (int channel = 0; channel < FlattenedToneCurve::kChannels; ++channel) {
        if (again->GetCurveDataAsText(channel) != curve->GetCurveDataAsText(channel)) std::abort();
    }
    return 0;
}
