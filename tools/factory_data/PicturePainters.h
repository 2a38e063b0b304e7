#pragma once

#include <QImage>

// Painters of the factory layer pictures. Every picture is landscape 3:2 (a
// layer is stretched over the photo, and turned for an upright one) and drawn
// from seeded noise, shapes and gradients only.
namespace picture_painters {

// The size of the edges and surfaces; the soft light leaks need fewer pixels.
constexpr int kPictureWidth = 900;
constexpr int kPictureHeight = 600;

// Light leaks, for the Screen blend: black where the film saw no stray light.
QImage AmberLeak();
QImage SunburnLeak();
QImage EdgeLeak();

// Frames and edges with transparency, for the Normal blend.
QImage PeeledEdge();
QImage ScallopEdge();
QImage BurntEdge();
QImage NegativeCarrier();
QImage FilmCodeEdge();
QImage Viewfinder();
QImage DustAndHairs();

// Surfaces: white paper for the Multiply blend, mid grey for Overlay.
QImage CoffeeStains();
QImage GrungeEdges();
QImage CrumpledPaper();

}  // namespace picture_painters
