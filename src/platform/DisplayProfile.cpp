#include "platform/DisplayProfile.h"

#include <xcb/xcb.h>

#include <QtGlobal>
#include <cstdlib>
#include <memory>

#include "platform/RegularFile.h"

namespace platform {

namespace {

// An ICC profile larger than this is no display profile.
constexpr std::uint32_t kMaxProfileBytes = 16 * 1024 * 1024;

// Only a regular file is read, like every file the program is handed: a named
// pipe would hold it for ever, and a device could give bytes without end.
QByteArray ProfileFromFile(QString const& path) {
    RegularFile const file(path);
    QByteArray profile;
    if (!file.IsOpen() || file.Size() > kMaxProfileBytes || !file.ReadAll(profile)) {
        qWarning("%s names no readable profile file of at most %u bytes: %s",
                 kDisplayProfileVariable, unsigned(kMaxProfileBytes), qPrintable(path));
        return QByteArray();
    }
    return profile;
}

// Read without Qt's platform plugin, so it answers the same under any plugin.
QByteArray ProfileOfX11Screen() {
    if (!std::getenv("DISPLAY")) return QByteArray();
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) return QByteArray();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return QByteArray();
    // Screen n > 0 publishes _ICC_PROFILE_n.
    QByteArray name("_ICC_PROFILE");
    if (screenNumber > 0) name += '_' + QByteArray::number(screenNumber);
    std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(connection.get(),
                              xcb_intern_atom(connection.get(), 1, name.size(), name.constData()),
                              nullptr),
        std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return QByteArray();
    std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> property(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, screens.data->root, atom->atom,
                                                XCB_ATOM_CARDINAL, 0, kMaxProfileBytes / 4),
                               nullptr),
        std::free);
    if (!property || property->format != 8) return QByteArray();
    int const length = xcb_get_property_value_length(property.get());
    return QByteArray(static_cast<char const*>(xcb_get_property_value(property.get())), length);
}

}  // namespace

QByteArray DisplayColorProfile() {
    QString const path = qEnvironmentVariable(kDisplayProfileVariable);
    if (!path.isEmpty()) {
        QByteArray const profile = ProfileFromFile(path);
        if (!profile.isEmpty()) return profile;
    }
    return ProfileOfX11Screen();
}

}  // namespace platform
