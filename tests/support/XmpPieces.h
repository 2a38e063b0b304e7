#pragma once

#include <string>
#include <string_view>

namespace velmo::test {

// Reads an XMP packet at once (XmpOrientation) and through looks fed it
// whole, in pieces of 1 to 64 bytes whose lengths its own bytes give (read
// from its end, an empty piece before those whose byte is 128 or more), fed
// on past the look's end; and a byte at a time up to the look's end, as a
// file's reader feeds it. Every read must give the same orientation, and
// every look must have ended or not alike. Answers how they first
// disagree, or nothing.
std::string XmpPiecesDisagree(std::string_view packet);

}  // namespace velmo::test
