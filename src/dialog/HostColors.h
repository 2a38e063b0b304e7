#pragma once

#include "imaging/PixelOrganization.h"

// The host's colour services the colour control uses: its foreground and
// background colours and its colour picker. Colours are a colour space and
// four components on the 8-bit scale.
class IHostColors {
public:
    virtual ~IHostColors() = default;

    virtual void GetForegroundColor(ColorSpace& space, short* components) = 0;
    virtual void GetBackgroundColor(ColorSpace& space, short* components) = 0;
    // Lets the user choose a colour starting from the given one. 0 when one
    // was chosen (RGB, components replaced), 1 when the user cancelled
    // (nothing changed).
    virtual int PickColor(ColorSpace& space, short* components) = 0;
};

// The program's own answers while no live filter has a host (a colour chooser
// outside a filter run): mid greys and the toolkit's modal colour dialog.
class StandaloneHostColors : public IHostColors {
public:
    void GetForegroundColor(ColorSpace& space, short* components) override;
    void GetBackgroundColor(ColorSpace& space, short* components) override;
    int PickColor(ColorSpace& space, short* components) override;
};

// The live filter object's host adapter, asked at each call; the standalone
// answers while there is none.
class LiveHostColors : public IHostColors {
public:
    void GetForegroundColor(ColorSpace& space, short* components) override;
    void GetBackgroundColor(ColorSpace& space, short* components) override;
    int PickColor(ColorSpace& space, short* components) override;

private:
    StandaloneHostColors standalone;
};

// The services in use; the live host's unless others were installed.
IHostColors& HostColors();
// Installs other services (tests); null restores the standalone ones. The
// caller keeps ownership.
void SetHostColors(IHostColors* colors);
