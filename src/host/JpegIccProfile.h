#pragma once

#include <QByteArray>
#include <optional>
#include <string_view>
#include <vector>

// The ICC profile a JPEG file carries, put together from the bodies of its
// APP2 markers before its first scan, handed in the file's order, as
// libjpeg's jpeg_read_icc_profile puts it together: each marker whose body
// starts with "ICC_PROFILE" and a zero holds one piece, numbered from 1 to a
// count that every piece names alike. A piece out of range, twice over or
// missing, a count that differs, or pieces that hold nothing at all give no
// profile (an empty array); other APP2 markers are passed over. Only the
// pieces are kept, so that a flood of other markers costs nothing.
class JpegIccProfile {
public:
    void Add(std::string_view app2Body);
    QByteArray Profile() const;

private:
    // By number less one; there are at most 255.
    std::vector<std::optional<std::string_view>> pieces;
    bool broken = false;
};
