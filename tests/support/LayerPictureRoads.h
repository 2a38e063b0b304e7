#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

namespace velmo::test {

// Reads a layer picture file through every road a render may take it by:
// its header; its rows decoded whole in memory and with what the decoder
// holds whole kept aside in `scratch`; decoded for a few drawn sizes (a JPEG
// reduced by its decoder); and as a layer holds it, at its own size and
// scaled onto a few destinations as its rows come, held in memory and put in
// a store in `scratch`. Every road must agree with the others: a picture
// one reads, all read, to the same samples, and the rows scaled as they come
// are the whole picture scaled at once (within a step where it is held
// shorter than a destination one way only and scaled the rest as it is
// drawn). Pictures of more than `pixelsRead` pixels (a few megapixels by
// default) are read by their header alone. Answers how two roads first
// disagree, or nothing; whatever a road throws (memory short, a store that
// cannot be written) leaves.
inline constexpr qint64 kLayerPictureRoadsPixelsRead = 2'000'000;
std::string LayerPictureRoadsDisagree(QString const& path, QString const& scratch,
                                      qint64 pixelsRead = kLayerPictureRoadsPixelsRead);

}  // namespace velmo::test
