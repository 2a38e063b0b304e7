#include "host/ColorProfile.h"

#include <lcms2.h>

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

QByteArray SRgbProfile() {
    static QByteArray const profile = [] {
        ProfileHandle const srgb(cmsCreate_sRGBProfile());
        cmsUInt32Number size = 0;
        QByteArray bytes;
        if (srgb && cmsSaveProfileToMem(srgb.get(), nullptr, &size)) {
            bytes.resize(size);
            cmsSaveProfileToMem(srgb.get(), bytes.data(), &size);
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
