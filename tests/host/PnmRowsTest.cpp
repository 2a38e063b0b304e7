// The project's own reader of gray and colour portable pictures, as a layer
// reads them: every kind Qt reads (text and raw, every maxval from 1 to
// 65535, samples past the maxval, headers with comments and every kind of
// whitespace) gives, sample for sample, the rows Qt's reader gave a layer,
// what Qt refuses is refused (bitmaps among them), and a file that ends
// before its samples is damaged.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/LayerSamples.h"

namespace velmo::test {
namespace {

// What goes into a made file: its header's words as written, then its
// samples, as text separated by `gap` or raw.
struct PnmSpec {
    char kind = '6';
    int width = 5;
    int height = 3;
    int maxval = 255;
    // The samples, as many as the picture has; a raw one is cut to its
    // bytes, a text one written whole.
    std::vector<std::uint32_t> samples{};
    // What lies between the header's words, and after the last.
    std::string gap = "\n";
    std::string afterMaxval = "\n";
};

QByteArray MadePnm(PnmSpec const& spec) {
    std::string text = std::string("P") + spec.kind + spec.gap + std::to_string(spec.width) +
                       spec.gap + std::to_string(spec.height) + spec.gap +
                       std::to_string(spec.maxval) + spec.afterMaxval;
    bool const raw = spec.kind == '5' || spec.kind == '6';
    for (std::size_t i = 0; i < spec.samples.size(); ++i) {
        std::uint32_t const sample = spec.samples[i];
        if (!raw) {
            text += std::to_string(sample) + (i % 7 == 6 ? "\n" : " ");
        } else if (spec.maxval > 255) {
            text += char(sample >> 8 & 255);
            text += char(sample & 255);
        } else {
            text += char(sample & 255);
        }
    }
    return QByteArray::fromStdString(text);
}

int Channels(char kind) {
    return kind == '3' || kind == '6' ? 3 : 1;
}

// Samples at random up to the maxval, the first few at its ends.
std::vector<std::uint32_t> RandomSamples(std::mt19937& random, PnmSpec const& spec,
                                         std::uint32_t most) {
    std::vector<std::uint32_t> samples(std::size_t(spec.width) * std::size_t(spec.height) *
                                       std::size_t(Channels(spec.kind)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = i == 0 ? 0 : i == 1 ? most : std::uint32_t(random() % (most + 1));
    }
    return samples;
}

class PnmRowsTest : public QtLayerRowsTest {
protected:
    void ReadsAsQt(std::string const& what, QByteArray const& file) {
        QtLayerRowsTest::ReadsAsQt(what, QStringLiteral("made.pnm"), file);
    }

    std::mt19937 random{96};
};

TEST_F(PnmRowsTest, EveryKindAndMaxvalGivesTheRowsQtGave) {
    for (char const kind : {'2', '3', '5', '6'}) {
        for (int const maxval : {1, 7, 100, 254, 255, 256, 1000, 4095, 65534, 65535}) {
            PnmSpec spec{.kind = kind, .width = 7, .height = 5, .maxval = maxval};
            // Raw samples fill their bytes, past the maxval too, as text
            // samples may.
            bool const raw = kind == '5' || kind == '6';
            std::uint32_t const most = raw ? (maxval > 255 ? 65535u : 255u) : std::uint32_t(maxval);
            spec.samples = RandomSamples(random, spec, most);
            ReadsAsQt(std::string("P") + kind + " of maxval " + std::to_string(maxval),
                      MadePnm(spec));
            if (!raw) {
                spec.samples = RandomSamples(random, spec, 200'000);
                ReadsAsQt(std::string("P") + kind + " past maxval " + std::to_string(maxval),
                          MadePnm(spec));
            }
        }
    }
    EXPECT_EQ(compared, 60);
}

TEST_F(PnmRowsTest, HeadersAndTextAsQtReadsThem) {
    struct Case {
        char const* what;
        char const* file;
    };
    std::string const raw5 = std::string("\x00\x80\xff", 3);
    Case const cases[] = {
        {"comments everywhere", "P2\n#c\n2#x\n 2\n255#z\n0 1#q\n 2 3\n"},
        {"every whitespace", "P2\t2\v1\f255\r0 1\n"},
        {"a comment ended by CR alone runs on", "P2\n2 1\n255#\r0 1\n"},
        {"a number ended by a letter", "P2\n2 1\n255\n0 1x2\n"},
        {"numbers past the largest int", "P2\n3 1\n255 2147483648 99999999999 7\n"},
        {"past the largest int, scaled", "P3\n2 1\n100\n70000 99999999999 5 1 2 3\n"},
        {"no end of line at the end", "P2\n2 2\n255\n0 1 2 3"},
        {"samples left over", "P2\n2 1\n255 0 1 2 3 4\n"},
        {"a sign", "P3\n2 1\n255\n+1 1 2 3 4 5\n"},
        {"a letter for a sample", "P2\n2 2\n255\n0 1 2 x\n"},
        {"one sample short", "P2\n2 2\n255\n0 1 2\n"},
        {"no samples", "P2\n2 2\n255\n"},
        {"no whitespace after the kind", "P2#c\n2 2\n255\n0 1 2 3\n"},
        {"a maxval of 0", "P3\n2 1\n0\n0 1 2 3 4 5\n"},
        {"a maxval of 65536", "P3\n2 1\n65536\n0 1 2 3 4 5\n"},
        {"a side of 32768", "P2\n32768 1\n255\n0\n"},
        {"a side past the largest int", "P2\n99999999999999999999 1\n255\n0\n"},
        {"a text bitmap", "P1\n2 1\n1 0\n"},
        {"a raw bitmap", "P4\n8 1\n\x81"},
        {"no kind", "P7\n2 1\n255\n0 1\n"},
    };
    for (Case const& c : cases) ReadsAsQt(c.what, QByteArray(c.file));
    // A raw picture starts after the one byte that ends its maxval.
    ReadsAsQt("raw after CR LF", QByteArray::fromStdString("P5\n3 1\n255\r\n" + raw5));
    ReadsAsQt("raw after a comment", QByteArray::fromStdString("P5 3 1 255#c\n" + raw5));
    ReadsAsQt("raw one byte short", QByteArray::fromStdString("P5\n4 1\n255\n" + raw5));
    ReadsAsQt("raw 16 bits one byte short",
              QByteArray::fromStdString("P6\n1 1\n1000\n" + raw5 + raw5.substr(0, 2)));
    EXPECT_EQ(compared, 9);
}

// A picture past the limits is refused by its header, before any sample is
// read: the sides Qt takes hold at most 1,073 megapixels, the limit 36.
TEST_F(PnmRowsTest, PicturesPastThePixelLimitAreRefusedByTheirHeader) {
    QString const path = Put(QStringLiteral("large.ppm"), "P6\n6001 6000\n255\n");
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    EXPECT_EQ(header.verdict, LayerPictureHeader::Verdict::kTooLarge);
    EXPECT_EQ(header.limit.kind, LayerPictureLimit::Kind::kWholePixels);
    QString const fits = Put(QStringLiteral("fits.pgm"), "P5\n6000 6000\n65535\n");
    LayerPictureHeader const told = ReadLayerPictureHeader(fits);
    ASSERT_TRUE(told.IsPicture());
    EXPECT_EQ(told.shape.wholeBytes, 0u);
    EXPECT_FALSE(RowsRead(fits).has_value());
}

}  // namespace
}  // namespace velmo::test
