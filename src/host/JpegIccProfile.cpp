/*
 * Gathers the numbered pieces of an ICC profile from APP2 bodies and joins them in order once
 * every number is filled. It keeps views, so the bodies passed to Add must stay alive until
 * Profile has run.
 */
#include "host/JpegIccProfile.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::string_view kIccSignature("ICC_PROFILE\0", 12);

// The signature, then the piece's number and the count of pieces.
constexpr std::size_t kIccPieceHeader = kIccSignature.size() + 2;

}  // namespace

void JpegIccProfile::Add(std::string_view app2Body) {
    if (broken || app2Body.size() < kIccPieceHeader ||
        app2Body.substr(0, kIccSignature.size()) != kIccSignature) {
        return;
    }
    std::size_t const number = std::uint8_t(app2Body[kIccSignature.size()]);
    std::size_t const count = std::uint8_t(app2Body[kIccSignature.size() + 1]);
    if (pieces.empty()) pieces.resize(count);
    // The checks run in this order so that pieces is indexed only once number lies within 1 to its
    // size.
    broken =
        count == 0 || count != pieces.size() || number < 1 || number > count || pieces[number - 1];
    if (!broken) pieces[number - 1] = app2Body.substr(kIccPieceHeader);
}

QByteArray JpegIccProfile::Profile() const {
    QByteArray profile;
    if (broken) return profile;
    for (std::optional<std::string_view> const& piece : pieces) {
        if (!piece) return {};
        profile.append(piece->data(), qsizetype(piece->size()));
    }
    return profile;
}
