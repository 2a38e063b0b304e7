#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/PhotoFiles.h"

// A layer picture's rows as Qt's readers gave them to a layer, to hold the
// project's own readers to.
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
// and form it tells to read into; gray as gray, 16-bit gray brought to 8
// bits, a palette of the grays of its indices as gray (indices past it
// black), anything else as 32-bit colour, alpha where Qt's picture has it;
// none for a bitmap or a file Qt refuses.
std::optional<Samples> RowsQtGave(QString const& path);

// The rows a layer reads of the file; none where it is refused or damaged.
// `scans` hears how far a decoder that reads the whole file first has read.
std::optional<Samples> RowsLayerReads(QString const& path,
                                      std::function<void(double)> const& scans = {});

// Files made to be read by a layer as Qt read them.
class QtLayerRowsTest : public PhotoFileTest {
protected:
    // The file, named `name`, is read as Qt read it, and its header tells
    // the picture the rows are; what Qt refuses the layer refuses. Counts
    // the pictures compared.
    void ReadsAsQt(std::string const& what, QString const& name, QByteArray const& file);

    int compared = 0;
};

}  // namespace velmo::test
