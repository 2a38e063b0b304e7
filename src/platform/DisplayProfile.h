#pragma once

#include <QByteArray>

namespace platform {

// The environment variable naming an ICC file to use as the display's
// profile, for systems that publish none and for tests.
inline constexpr char kDisplayProfileVariable[] = "VELMO_DISPLAY_PROFILE";

// The ICC profile of the user's display: the file VELMO_DISPLAY_PROFILE names
// when it can be read, otherwise the profile the X server publishes on the
// root window (_ICC_PROFILE, set by colour managers such as colord). Empty
// when the system offers none; callers then take sRGB.
QByteArray DisplayColorProfile();

}  // namespace platform
