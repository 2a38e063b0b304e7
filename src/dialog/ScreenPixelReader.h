#pragma once

#include <QPoint>
#include <QRgb>
#include <optional>

// Reads one pixel of the screen, for the eyedropper. Not every desktop lets
// a program read the screen (Wayland does not); then there is no pixel.
class IScreenPixelReader {
public:
    virtual ~IScreenPixelReader() = default;

    virtual std::optional<QRgb> PixelAt(QPoint const& globalPosition) = 0;
};

// Grabs the pixel from the screen under the position.
class DesktopPixelReader : public IScreenPixelReader {
public:
    std::optional<QRgb> PixelAt(QPoint const& globalPosition) override;
};

// The reader in use; the desktop one unless another was installed.
IScreenPixelReader& ScreenPixelReader();
// Installs another reader (tests); null restores the desktop one. The caller
// keeps ownership.
void SetScreenPixelReader(IScreenPixelReader* reader);
