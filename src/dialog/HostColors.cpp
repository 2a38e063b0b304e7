/*
 * Supplies foreground and background colours and a colour picker, from the live filter's host when
 * there is one and otherwise from fixed greys and Qt's colour dialog. Callers go through
 * HostColors(), which returns the installed object or else one shared live object. The live object
 * looks the host up on each call, so its answers follow a host that appears or goes away between
 * calls. An installed object is only pointed to, so it must stay alive until it is replaced.
 */
#include "dialog/HostColors.h"

#include <QApplication>
#include <QColorDialog>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

namespace {

constexpr short kForegroundGrey = 170;
constexpr short kBackgroundGrey = 85;

IHostColors* installed = nullptr;

IHostAdapter* LiveHost() {
    return pGenFilter ? pGenFilter->host : nullptr;
}

void SetGrey(ColorSpace& space, short* components, short grey) {
    space = kColorSpaceRGB;
    // Writes the first three components; a fourth keeps its value.
    components[0] = components[1] = components[2] = grey;
}

}  // namespace

void StandaloneHostColors::GetForegroundColor(ColorSpace& space, short* components) {
    SetGrey(space, components, kForegroundGrey);
}

void StandaloneHostColors::GetBackgroundColor(ColorSpace& space, short* components) {
    SetGrey(space, components, kBackgroundGrey);
}

int StandaloneHostColors::PickColor(ColorSpace& space, short* components) {
    // Clamps each start component to what QColor accepts: 300 becomes 255 and -5 becomes 0.
    QColor const start(qBound(0, int(components[0]), 255), qBound(0, int(components[1]), 255),
                       qBound(0, int(components[2]), 255));
    QColor const chosen = QColorDialog::getColor(start, QApplication::activeWindow());
    // Cancelling yields an invalid colour; returning before the writes leaves the caller's values
    // untouched.
    if (!chosen.isValid()) return 1;
    space = kColorSpaceRGB;
    components[0] = static_cast<short>(chosen.red());
    components[1] = static_cast<short>(chosen.green());
    components[2] = static_cast<short>(chosen.blue());
    return 0;
}

void LiveHostColors::GetForegroundColor(ColorSpace& space, short* components) {
    if (IHostAdapter* const host = LiveHost()) {
        host->GetForegroundColor(space, components);
    } else {
        standalone.GetForegroundColor(space, components);
    }
}

void LiveHostColors::GetBackgroundColor(ColorSpace& space, short* components) {
    if (IHostAdapter* const host = LiveHost()) {
        host->GetBackgroundColor(space, components);
    } else {
        standalone.GetBackgroundColor(space, components);
    }
}

int LiveHostColors::PickColor(ColorSpace& space, short* components) {
    IHostAdapter* const host = LiveHost();
    return host ? host->PickColor(space, components) : standalone.PickColor(space, components);
}

IHostColors& HostColors() {
    static LiveHostColors live;
    return installed ? *installed : live;
}

void SetHostColors(IHostColors* colors) {
    installed = colors;
}
