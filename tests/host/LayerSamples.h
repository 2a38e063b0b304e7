#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class ScratchFile;
}

namespace velmo::test {

// A picture's rows as one run of samples, with its channels.
struct Samples {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> samples;

    bool operator==(Samples const&) const = default;
};

// A picture Qt gave, as a layer takes it: gray, or a palette of the grays
// of its indices, as gray (indices past it black), anything else as 32-bit
// colour, alpha where the picture has it.
Samples SamplesOf(QImage const& picture);

// The rows a layer reads of the file, `scans` hearing how far a decode
// held whole has come, what it holds whole kept `aside` where one is given;
// none where it is refused or damaged.
std::optional<Samples> RowsRead(QString const& path, std::function<void(double)> const& scans = {},
                                platform::ScratchFile* aside = nullptr);

}  // namespace velmo::test
