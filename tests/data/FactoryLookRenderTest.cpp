/*
 * Renders the factory looks of two filters over one photo shrunk to preview size and judges the
 * pictures by simple statistics. ReadPreviewPhoto makes the 8-bit and 16-bit inputs, Render turns
 * a parameter map into samples on a common scale, and MeanDifference compares two such lists. The
 * test lays a look's file over the filter's neutral set, so what differs between pictures comes
 * from the look.
 */
#include <cmath>

#include "FactoryDataFixture.h"
#include "FactoryLooks.h"
#include "framework/Filter.h"
#include "host/ImageIO.h"
#include "imaging/ScaleImage.h"

namespace {

using data_test::FactoryFolder;

// A real photo at preview size: 8-bit and 16-bit copies of the same pixels.
struct PreviewPhoto {
    // The bounds of the photo before shrinking; scale leads from these to the bounds that both
    // buffers share.
    IntRect fullRect;
    double scale = 1.0;
    std::shared_ptr<ZkImageBuffer> bytes, words;
};

// Fits the longer side to length: 2400 by 1600 at length 240 gives scale 0.1 and 240 by 160. A
// photo whose reading throws gives nullopt, which SetUp reports.
std::optional<PreviewPhoto> ReadPreviewPhoto(QString const& path, int length) {
    ImageIO io;
    try {
        io.ReadImage(path);
    } catch (...) {
        return std::nullopt;
    }
    ZkImageBuffer const& source = *io.InputBuffer();
    PreviewPhoto photo;
    photo.fullRect = source.bounds;
    photo.scale = double(length) / std::max(source.bounds.Width(), source.bounds.Height());
    IntRect const bounds = source.bounds.ScaledWithRounding(photo.scale);
    PixelOrganization const rgb(kColorSpaceRGB, 3, false);
    photo.bytes = std::make_shared<ZkImageBuffer>(bounds, 1, 3);
    Image<unsigned char> to(rgb, *photo.bytes);
    ZkImageUtils::ScaleImage<unsigned char>(to, Image<unsigned char>(rgb, source), source.bounds,
                                            bounds, ZkImageUtils::kInterpolateCubic);
    photo.words = std::make_shared<ZkImageBuffer>(bounds, 2, 3);
    Image<unsigned short> wide(rgb, *photo.words);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int i = 0; i < bounds.Width() * 3; ++i) {
            // Full scale at 16 bits is 32768, not 65535. Adding 128, about half the divisor,
            // rounds to nearest: 255 becomes 32768 and 128 becomes 16448.
            wide.At(bounds.left, y)[i] =
                static_cast<unsigned short>((to.At(bounds.left, y)[i] * 32768 + 128) / 255);
        }
    }
    return photo;
}

// Samples on the 0..1 scale.
std::vector<float> Samples(ZkImageBuffer const& buffer) {
    std::vector<float> samples;
    for (int y = 0; y < buffer.bounds.Height(); ++y) {
        // Rows are stepped by rowBytes, because a row may be longer than its samples.
        auto const* row = static_cast<unsigned char const*>(buffer.data) + y * buffer.rowBytes;
        for (int i = 0; i < buffer.bounds.Width() * 3; ++i) {
            samples.push_back(buffer.channelBytes == 1
                                  ? row[i] / 255.0f
                                  : reinterpret_cast<unsigned short const*>(row)[i] / 32768.0f);
        }
    }
    return samples;
}

// The list b must be at least as long as a, and a must not be empty, or the division gives no
// number.
double MeanDifference(std::vector<float> const& a, std::vector<float> const& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / a.size();
}

class FactoryLookRender : public data_test::FactoryData {
protected:
    void SetUp() override {
        // The base registers the filters and opens the live scope that rendering needs.
        FactoryData::SetUp();
        photo = ReadPreviewPhoto(QStringLiteral("/usr/share/backgrounds/mate/nature/LadyBird.jpg"),
                                 240);
        ASSERT_TRUE(photo.has_value()) << "mate-backgrounds is not installed";
    }

    std::vector<float> Render(std::shared_ptr<Filter> const& filter,
                              FilterParametersMap const& parameters,
                              std::shared_ptr<ZkImageBuffer> const& input) {
        // The output takes the input's depth, so the choice of input decides which depth is
        // tested.
        auto output = std::make_shared<ZkImageBuffer>(input->bounds, input->channelBytes, 3);
        // An ASSERT cannot be used in a function that returns a value, so a failed render is
        // recorded and the samples are still returned.
        EXPECT_EQ(RenderPreview(filter, parameters, input, photo->fullRect, photo->scale, output),
                  kZkSuccess);
        return Samples(*output);
    }

    std::optional<PreviewPhoto> photo;
};

// Each look renders at both depths, to a picture that is neither black,
// blown out nor flat, that differs from "Neutral" and from the look before
// it in its strip by at least one 8-bit level on average (fine grain at
// preview size differs by little more), and whose two depths agree.
TEST_F(FactoryLookRender, EveryLookRendersAVisiblyOwnPictureAtEightAndSixteenBits) {
    for (int kind : {2, 0}) {
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(kind);
        QString const name = filter->GetInternalFilterName();
        FilterParametersMap const base = NeutralBase(*filter, FactoryFolder(name));
        std::vector<float> const neutral = Render(filter, base, photo->bytes);
        std::vector<float> previous;
        QString previousCategory;
        for (FactoryLook const& look : ListFactoryLooks(FactoryFolder(name), name)) {
            SCOPED_TRACE(qPrintable(look.category + " / " + look.name));
            // A fresh copy of the base keeps values of the previous look from leaking into this
            // one.
            FilterParametersMap parameters = base;
            ASSERT_TRUE(MergeSettingFile(look.path, parameters));
            std::vector<float> const bytes = Render(filter, parameters, photo->bytes);
            std::vector<float> const words = Render(filter, parameters, photo->words);
            double mean = 0.0, square = 0.0;
            for (float v : bytes) {
                mean += v;
                square += double(v) * v;
            }
            mean /= bytes.size();
            // Spread is the root of the mean square less the squared mean: half the samples at 0.2
            // and half at 0.6 give sqrt(0.2 - 0.16) = 0.2. Rounding can push a flat picture just
            // below zero, which the max catches before the root.
            double const spread = std::sqrt(std::max(0.0, square / bytes.size() - mean * mean));
            EXPECT_GT(mean, 0.06);
            EXPECT_LT(mean, 0.94);
            EXPECT_GT(spread, 0.04);
            EXPECT_LT(MeanDifference(bytes, words), 0.02);
            if (look.name == QLatin1String("Neutral")) {
                // Neutral's file laid over the neutral base must change nothing.
                EXPECT_LT(MeanDifference(bytes, neutral), 1e-6);
                continue;
            }
            // One 8-bit level is 1 / 255, about 0.0039.
            EXPECT_GT(MeanDifference(bytes, neutral), 0.004);
            // The first look of a category has no predecessor in its strip to differ from.
            if (look.category == previousCategory) {
                EXPECT_GT(MeanDifference(bytes, previous), 0.004);
            }
            previous = bytes;
            previousCategory = look.category;
        }
    }
}

}  // namespace
