/*
 * Checks that a look gives the same answer however its input is cut. The result at once is
 * compared with the look fed whole, and that look's full answer becomes the reference for the two
 * cut feeds. The first mismatch returns as a sentence, and an empty string means agreement.
 */
#include "support/XmpPieces.h"

#include <algorithm>
#include <optional>

#include "host/XmpOrientation.h"

namespace velmo::test {

namespace {

// What a look answers once fed.
struct Answer {
    std::optional<int> orientation;
    bool ended = false;

    // Compares both fields, so a look with the right orientation but another end state still
    // disagrees.
    bool operator==(Answer const&) const = default;
};

Answer AnswerOf(XmpOrientationLook const& look) {
    return {look.Orientation(), look.Ended()};
}

std::string Told(std::optional<int> const& orientation) {
    return orientation ? std::to_string(*orientation) : std::string("none");
}

std::string Told(Answer const& answer) {
    return Told(answer.orientation) + (answer.ended ? ", ended" : ", not ended");
}

}  // namespace

std::string XmpPiecesDisagree(std::string_view packet) {
    std::optional<int> const once = XmpOrientation(packet);

    XmpOrientationLook whole;
    whole.Feed(packet.data(), packet.size());
    Answer const fedWhole = AnswerOf(whole);
    // Only the orientation is compared here, as the read at once yields no end state.
    if (fedWhole.orientation != once) {
        return "fed whole, a look reads " + Told(fedWhole.orientation) + "; at once, " + Told(once);
    }

    XmpOrientationLook cut;
    for (std::size_t at = 0, piece = 0; at < packet.size(); ++piece) {
        // Without the unsigned cast, bytes from 128 up would be negative where char is signed and
        // never pass the test below. A byte of 0x85 gives an empty feed, then a piece of 1 + 5 = 6
        // bytes, cut to what remains.
        auto const byte =
            static_cast<unsigned char>(packet[packet.size() - 1 - piece % packet.size()]);
        if (byte >= 0x80) cut.Feed(packet.data() + at, 0);
        std::size_t const length = std::min<std::size_t>(1 + (byte & 0x3F), packet.size() - at);
        cut.Feed(packet.data() + at, length);
        at += length;
    }
    if (AnswerOf(cut) != fedWhole) {
        return "in pieces, a look reads " + Told(AnswerOf(cut)) + "; whole, " + Told(fedWhole);
    }

    XmpOrientationLook bytes;
    for (std::size_t at = 0; at < packet.size() && !bytes.Ended(); ++at) {
        bytes.Feed(packet.data() + at, 1);
    }
    if (AnswerOf(bytes) != fedWhole) {
        return "a byte at a time, a look reads " + Told(AnswerOf(bytes)) + "; whole, " +
               Told(fedWhole);
    }
    return "";
}

}  // namespace velmo::test
