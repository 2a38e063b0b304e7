/*
 * Hands out one shared reader, either the installed one or a desktop reader created on first use.
 */
#include "dialog/ScreenPixelReader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

IScreenPixelReader* installed = nullptr;

}  // namespace

std::optional<QRgb> DesktopPixelReader::PixelAt(QPoint const& globalPosition) {
    QScreen* const screen = QGuiApplication::screenAt(globalPosition);
    if (!screen) return std::nullopt;
    // grabWindow counts from the screen's own corner: on a screen starting at x 1920, global 1930
    // becomes 10.
    QPoint const local = globalPosition - screen->geometry().topLeft();
    QImage const grabbed = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (grabbed.isNull() || grabbed.width() < 1 || grabbed.height() < 1) return std::nullopt;
    // A scaled screen may return several pixels; the top left one counts.
    return grabbed.pixel(0, 0);
}

IScreenPixelReader& ScreenPixelReader() {
    static DesktopPixelReader desktop;
    return installed ? *installed : desktop;
}

void SetScreenPixelReader(IScreenPixelReader* reader) {
    installed = reader;
}
