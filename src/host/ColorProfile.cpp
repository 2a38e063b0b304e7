#include "host/ColorProfile.h"

#include <lcms2.h>

#include <QtEndian>
#include <array>
#include <memory>

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

ProfileHandle Open(QByteArray const& bytes) {
    if (bytes.isEmpty()) return nullptr;
    return ProfileHandle(
        cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
}

// lcms stamps a profile with the moment it was made. Every file is written
// with the same date instead, so that the same photo, look and seed give the
// same file, whenever it is saved.
void FixCreationDate(QByteArray& profile) {
    // The header's dateTimeNumber: year, month, day, hours, minutes and
    // seconds, each a big-endian 16-bit number. lcms leaves the profile ID,
    // a checksum over the profile, unset, so nothing else needs to follow.
    constexpr int kDateOffset = 24;
    constexpr std::array<quint16, 6> kDate{2000, 1, 1, 0, 0, 0};
    if (profile.size() < kDateOffset + 2 * qsizetype(kDate.size())) return;
    for (std::size_t i = 0; i < kDate.size(); ++i) {
        qToBigEndian(kDate[i], profile.data() + kDateOffset + 2 * i);
    }
}

QByteArray SRgbProfile() {
    static QByteArray const profile = [] {
        ProfileHandle const srgb(cmsCreate_sRGBProfile());
        cmsUInt32Number size = 0;
        QByteArray bytes;
        if (srgb && cmsSaveProfileToMem(srgb.get(), nullptr, &size)) {
            bytes.resize(size);
            cmsSaveProfileToMem(srgb.get(), bytes.data(), &size);
            FixCreationDate(bytes);
        }
        return bytes;
    }();
    return profile;
}

}  // namespace

QByteArray UsableRgbProfile(QByteArray const& embedded) {
    ProfileHandle const profile = Open(embedded);
    if (profile && cmsGetColorSpace(profile.get()) == cmsSigRgbData) return embedded;
    return SRgbProfile();
}

int RenderingIntentOf(QByteArray const& profile) {
    ProfileHandle const handle = Open(profile);
    return handle ? static_cast<int>(cmsGetHeaderRenderingIntent(handle.get())) : 0;
}
