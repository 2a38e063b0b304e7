// Any bytes, as an XMP packet, give its orientation without a fault, and
// the same whether read whole or fed in pieces cut where the bytes say
// (XmpPiecesDisagree).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/XmpPieces.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const disagreement =
        velmo::test::XmpPiecesDisagree(std::string_view(reinterpret_cast<char const*>(data), size));
    if (!disagreement.empty()) {
        std::fprintf(stderr, "XMP read in pieces disagrees: %s\n", disagreement.c_str());
        std::abort();
    }
    return 0;
}
