/*
 * Checks that the image iterators visit the right positions, point at the right samples and report
 * progress at the right moments. Walk records what a started iterator does, Expected works out the
 * same list from the rectangle and the image's own addressing, and the two lists are compared
 * whole. The typed tests repeat this for several image types, for writable and read-only
 * iterators, and for walks by rows and by columns. Separate tests cover writing through an
 * iterator, the interface types, and the iterator that has positions but no image.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "imaging/Image.h"
#include "imaging/ImageTestSupport.h"

namespace {

using imaging_test::RecordingSink;

// One visited position: where, whether a row began, the samples' address
// relative to the image data, and how many reports had come before it.
struct Visit {
    int x, y;
    bool rowStart;
    // Counted in samples, not bytes. Comparing it beside x and y catches an iterator whose
    // coordinates advance correctly while its pointer does not.
    std::ptrdiff_t offset;
    std::size_t reportsBefore;
    friend bool operator==(Visit const&, Visit const&) = default;
    friend void PrintTo(Visit const& v, std::ostream* out) {
        *out << "(" << v.x << "," << v.y << (v.rowStart ? " start" : "") << " @" << v.offset
             << " after " << v.reportsBefore << " reports)";
    }
};

// Multi-channel iterators expose a pixel view and single-channel ones a bare sample pointer. The
// choice is made at compile time, so the branch naming a member the iterator lacks is never
// instantiated.
template <class It>
auto const* Samples(It const& it) {
    if constexpr (requires { it.pixel; }) {
        return it.pixel.values;
    } else {
        return it.sample;
    }
}

// The caller must have called Start. Each visit is recorded before the increment, so a report made
// while stepping off the end of a line first shows in the count of the next line's first visit.
template <class It, class Img>
std::vector<Visit> Walk(It& it, Img const& image, RecordingSink const& sink) {
    std::vector<Visit> visits;
    for (; it.Iterating(); it++) {
        visits.push_back(
            {it.x, it.y, it.AtRowStart(), Samples(it) - image.Data(), sink.reports.size()});
        // An iterator that never ends then fails the comparison instead of hanging the test; the
        // longest walk compared here has 15 positions.
        if (visits.size() > 1000) break;
    }
    return visits;
}

// The visits a walk over rect must make, in rows or in columns, reporting
// progress at the end of each line or not at all.
template <class Img>
std::vector<Visit> Expected(Img const& image, IntRect const& rect, bool columns,
                            bool reporting = true) {
    std::vector<Visit> visits;
    int const lines = columns ? rect.Width() : rect.Height();
    int const length = columns ? rect.Height() : rect.Width();
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            int const x = columns ? rect.left + line : rect.left + i;
            int const y = columns ? rect.top + i : rect.top + line;
            // On line n, n lines have already ended and reported, so the count equals the line
            // index. This holds only if the sink was empty when the walk started.
            visits.push_back(
                {x, y, i == 0, image.At(x, y) - image.Data(), reporting ? std::size_t(line) : 0});
        }
    }
    return visits;
}

template <class It>
struct RowIteratorTest : testing::Test {};

// A typed suite takes one type per run, so the image, its iterator and the walking direction
// travel together in this one.
template <class Img, class It, bool kColumns = false>
struct Kind {
    using Image = Img;
    using Iterator = It;
    static constexpr bool columns = kColumns;
    static Img Make(IntRect const& bounds) {
        // A single-channel image is built from its bounds alone; the others also need a pixel
        // layout, here three colours and alpha.
        if constexpr (std::is_constructible_v<Img, IntRect const&>) {
            return Img(bounds);
        } else {
            return Img(PixelOrganization(kColorSpaceRGB, 3, true), bounds);
        }
    }
};

using Kinds = testing::Types<
    Kind<Image<unsigned char>, Image<unsigned char>::LeftToRightTopToBottomIterator>,
    Kind<Image<unsigned short>, Image<unsigned short>::LeftToRightTopToBottomConstIterator>,
    Kind<Image<float>, Image<float>::LeftToRightTopToBottomIterator>,
    Kind<Image<float>, Image<float>::TopToBottomLeftToRightIterator, true>,
    Kind<SingleChannelImage<unsigned char>,
         SingleChannelImage<unsigned char>::LeftToRightTopToBottomIterator>,
    Kind<SingleChannelImage<unsigned short>,
         SingleChannelImage<unsigned short>::LeftToRightTopToBottomConstIterator>,
    Kind<SingleChannelImage<double>,
         SingleChannelImage<double>::LeftToRightTopToBottomConstIterator>>;
TYPED_TEST_SUITE(RowIteratorTest, Kinds);

TYPED_TEST(RowIteratorTest, SubRectangleWalkReportsOncePerLine) {
    // The bounds do not start at 0 and the walked rectangle lies strictly inside them, so a wrong
    // origin or a wrong skip between lines shows up in the offsets.
    auto image = TypeParam::Make({100, 50, 107, 55});
    typename TypeParam::Iterator it(image);
    EXPECT_FALSE(it.Iterating());
    RecordingSink sink;
    IntRect const rect(101, 51, 104, 53);
    it.Start(rect, &sink, 0.2, 0.8);
    EXPECT_EQ(Walk(it, image, sink), Expected(image, rect, TypeParam::columns));
    // The range 0.2 to 0.8 is split evenly over the lines: three columns advance by 0.2 each, two
    // rows by 0.3, and the last report lands on the upper end.
    std::vector<double> const expected =
        TypeParam::columns ? std::vector<double>{0.4, 0.6, 0.8} : std::vector<double>{0.5, 0.8};
    ASSERT_EQ(sink.reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sink.reports[i], expected[i]);
}

TYPED_TEST(RowIteratorTest, WholeBoundsWalkThroughTheInterface) {
    auto image = TypeParam::Make({-3, 7, 2, 10});
    typename TypeParam::Iterator it(image);
    auto& walk = static_cast<typename TypeParam::Iterator::RectIteratorInterface&>(it);
    RecordingSink sink;
    it.Start(&sink, 0, 1);
    EXPECT_EQ(it.x, -3);
    EXPECT_EQ(it.y, 7);
    EXPECT_EQ(Walk(it, image, sink), Expected(image, image.Bounds(), TypeParam::columns));
    EXPECT_DOUBLE_EQ(sink.reports.back(), 1);

    // An empty rectangle ends the walk at once, even right after another walk.
    sink.reports.clear();
    // Zero width with a height of 2; the later case has zero height with a width of 2. Either must
    // count as empty.
    walk.Start({-2, 8, -2, 10}, &sink, 0, 1);
    EXPECT_FALSE(walk.Iterating());
    it.Start(image.Bounds(), &sink, 0, 1);
    // One step leaves the iterator in the middle of its first line in both directions, so no
    // report is due yet and the next Start has to replace the state of an unfinished walk.
    it++;
    it.Start({0, 9, 2, 9}, &sink, 0, 1);
    EXPECT_FALSE(it.Iterating());
    EXPECT_TRUE(sink.reports.empty());

    // Without a sink the walk is the same.
    it.Start(nullptr, 0, 1);
    // The sink is passed only to be counted: it was emptied above and the iterator does not have
    // it, so each visit expects 0 reports.
    EXPECT_EQ(Walk(it, image, sink), Expected(image, image.Bounds(), TypeParam::columns, false));
}

TEST(PixelIterators, WritesReachTheImageThroughThePixelView) {
    Image<unsigned short> image(PixelOrganization(kColorSpaceRGB, 3, true), {10, 20, 15, 23});
    Image<unsigned short>::LeftToRightTopToBottomIterator it(image);
    for (it.Start(nullptr, 0, 1); it.Iterating(); it++) {
        it.pixel.Color(0) = static_cast<unsigned short>(it.x);
        it.pixel.Color(2) = static_cast<unsigned short>(it.y);
        it.pixel.Alpha() = 7;
    }
    SingleChannelImage<unsigned char> mask({10, 20, 15, 23});
    SingleChannelImage<unsigned char>::LeftToRightTopToBottomIterator m(mask);
    // Products such as 14 * 22 = 308 do not fit a byte and wrap to 52, so the check below applies
    // the same cast.
    for (m.Start(nullptr, 0, 1); m.Iterating(); m++)
        *m.sample = static_cast<unsigned char>(m.x * m.y);
    for (int y = 20; y < 23; ++y) {
        for (int x = 10; x < 15; ++x) {
            EXPECT_EQ(image.At(x, y)[0], x);
            EXPECT_EQ(image.At(x, y)[2], y);
            EXPECT_EQ(image.At(x, y)[3], 7);
            EXPECT_EQ(*mask.At(x, y), static_cast<unsigned char>(x * y));
        }
    }
}

// These hold at compile time, so a violation stops the build. Distinct interface types let
// overloads tell read-only from writable and multi-channel from single-channel iterators.
TEST(PixelIterators, ReadOnlyAndWritableInterfacesAreDistinct) {
    static_assert(
        !std::is_same_v<Image<float>::IteratorInterface, Image<float>::ConstIteratorInterface>);
    static_assert(!std::is_same_v<Image<float>::IteratorInterface,
                                  SingleChannelImage<float>::IteratorInterface>);
    static_assert(std::is_base_of_v<Image<float>::ConstIteratorInterface,
                                    Image<float>::LeftToRightTopToBottomConstIterator>);
    static_assert(
        std::is_base_of_v<SingleChannelImage<double>::ConstIteratorInterface,
                          SingleChannelImage<double>::LeftToRightTopToBottomConstIterator>);
}

TEST(PixelIterators, RectangleIteratorWalksPositionsOnly) {
    RectIteratorLeftToRightTopToBottom it;
    RecordingSink sink;
    it.Start({5, -1, 7, 1}, &sink, 0, 1);
    std::vector<std::pair<int, int>> positions;
    for (; it.Iterating(); it++) positions.emplace_back(it.x, it.y);
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{5, -1}, {6, -1}, {5, 0}, {6, 0}}));
    EXPECT_EQ(sink.reports, (std::vector<double>{0.5, 1}));
    // Right lies before left, giving a width of -1 with a height of 4; an inverted rectangle must
    // end at once, like an empty one.
    it.Start({5, 5, 4, 9}, &sink, 0, 1);
    EXPECT_FALSE(it.Iterating());
}

}  // namespace
