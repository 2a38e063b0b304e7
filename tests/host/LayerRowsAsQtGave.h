#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The rows a layer reads of a picture file, beside those Qt's reader gave
// a layer of it, for the tests of the project's own readers of kinds Qt
// read before.
namespace velmo::test {

// A picture's rows as one run of samples, with its channels.
struct Samples {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> samples;

    bool operator==(Samples const&) const = default;
};

// The rows Qt's reader gave a layer: given a cleared picture of the size
// and form it tells to read into, a palette of the grays of its indices as
// gray, indices past it black, anything else as 32-bit colour, alpha where
// Qt's picture has it; none for a bitmap or a file Qt refuses.
std::optional<Samples> RowsQtGave(QString const& path);

// The rows a layer reads of the file; none where it is refused or damaged.
std::optional<Samples> RowsRead(QString const& path, std::function<void(double)> const& scans = {});

// Expects the file read as Qt read it, and its header to tell the picture
// its rows are: a picture with their samples' form, or none. Whether Qt gave
// a picture.
bool ReadsAsQtRead(QString const& path);

}  // namespace velmo::test
