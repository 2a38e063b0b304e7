#pragma once

#include <QtGlobal>
#include <algorithm>
#include <span>

#include "platform/ForwardReader.h"

// A walk over a JPEG file's markers before its first scan, as the header
// reads (JpegFileShape) and the layer picture's orientation
// (LayerPictureOrientation) both make it: one marker at a time, fill bytes
// before it stepped over in runs, a piece of the file held at a time.
struct JpegHeaderStep {
    enum class Kind {
        // A segment of a sound length, all of it within the file.
        kSegment,
        // A marker without a body: a start of image, TEM or a restart.
        kBodiless,
        // The walk goes no further: a scan or the end of the image starts
        // at `at`, or what lies there is no marker, a segment of an unsound
        // length or the file's end.
        kStop,
    };
    Kind kind = Kind::kStop;
    unsigned char marker = 0;
    // Where its marker lies, and where it ends.
    qint64 at = 0;
    qint64 end = 0;
};

// The step of the walk from `at` on.
inline JpegHeaderStep JpegHeaderStepAt(platform::ForwardReader& bytes, qint64 at) {
    using Kind = JpegHeaderStep::Kind;
    for (;;) {
        std::span<unsigned char const> const head = bytes.At(at, 4);
        if (head.size() < 2 || head[0] != 0xFF) return {Kind::kStop, 0, at, at};
        unsigned char const marker = head[1];
        if (marker == 0xFF) {
            // Fill bytes: the run held is stepped over to its last.
            auto const other = std::find_if(head.begin() + 1, head.end(),
                                            [](unsigned char byte) { return byte != 0xFF; });
            at += (other - head.begin()) - 1;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            return {Kind::kBodiless, marker, at, at + 2};
        }
        if (marker == 0xDA || marker == 0xD9 || head.size() < 4) {
            return {Kind::kStop, marker, at, at};
        }
        qint64 const end = at + 2 + (qint64{head[2]} << 8 | head[3]);
        if (end < at + 4 || end > bytes.Size()) return {Kind::kStop, marker, at, at};
        return {Kind::kSegment, marker, at, end};
    }
}
