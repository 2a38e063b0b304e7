#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/PhotoFiles.h"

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

// A picture Qt gave, as a layer takes it: gray as gray, 16-bit gray brought
// to 8 bits, a palette of the grays of its indices as gray (indices past it
// black), anything else as 32-bit colour, alpha where the picture has it.
Samples SamplesOf(QImage const& picture);

// The rows a layer reads of the file, `scans` hearing how far a decode
// held whole has come, what it holds whole kept `aside` where one is given;
// none where it is refused or damaged.
std::optional<Samples> RowsRead(QString const& path, std::function<void(double)> const& scans = {},
                                platform::ScratchFile* aside = nullptr);

// The rows Qt's reader gave a layer: given a cleared picture of the size
// and form it tells to read into, as SamplesOf takes them; none for a
// bitmap or a file Qt refuses.
std::optional<Samples> RowsQtGave(QString const& path);

// Expects the file read as Qt read it, and its header to tell the picture
// its rows are: a picture with their samples' form, or none where
// `headerTellsRefusal` (a reader that finds damage only in its rows tells a
// picture by its header). Whether Qt gave a picture.
bool ReadsAsQtRead(QString const& path, bool headerTellsRefusal = true);

// Files made to be read by a layer as Qt read them.
class QtLayerRowsTest : public PhotoFileTest {
protected:
    // The file, named `name`, is read as Qt read it, and its header tells
    // the picture the rows are; what Qt refuses the layer refuses, where
    // its rows may tell it. Counts the pictures compared.
    void ReadsAsQt(std::string const& what, QString const& name, QByteArray const& file) {
        SCOPED_TRACE(what);
        if (ReadsAsQtRead(Put(name, file), false)) ++compared;
    }

    int compared = 0;
};

}  // namespace velmo::test
