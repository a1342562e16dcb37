/*
 * Checks the plain record types. spread::StaleComments treats comments as stale when commentAGE is
 * zero or below, or when a minute or more has passed since it, and as fresh when the clock reads
 * earlier than commentAGE. New album, spread and comment records start empty.
 * SpreadPicture::reduced decodes encoded bytes at the smallest halving that still covers the
 * requested long side, while a picture built from pixels returns them unchanged.
 */
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "jpegcodec.h"
#include "records.h"

namespace {
struct StaleCase {
    const char* name;
    // When the comments were fetched, on the same clock as now; -1 and 0 both mean never fetched.
    double age; // commentAGE
    double now;
    bool stale;
};

class StaleComments : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleComments, FreshForUnderSixtySeconds) {
    spread s;
    s.commentAGE = GetParam().age;
    EXPECT_EQ(s.StaleComments(GetParam().now), GetParam().stale);
}

// Traced cases: 1059.9 minus 1000 is 59.9, which is fresh; 1060 minus 1000 is exactly 60, which is
// stale; 990 comes before the fetch, so it stays fresh.
INSTANTIATE_TEST_SUITE_P(Cases, StaleComments,
                         ::testing::Values(StaleCase{"NeverFetched", -1, 1000, true},
                                           StaleCase{"Zero", 0, 1000, true},
                                           StaleCase{"JustFetched", 1000, 1000, false},
                                           StaleCase{"AlmostAMinute", 1000, 1059.9, false},
                                           StaleCase{"ExactlyAMinute", 1000, 1060, true},
                                           StaleCase{"ClockSetBack", 1000, 990, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Records, NewRecordsAreEmpty) {
    album a;
    spread s;
    comment c;
    EXPECT_TRUE(a.spreads.isEmpty());
    EXPECT_TRUE(s.comments.isEmpty());
    EXPECT_TRUE(s.pic.isNull());
    EXPECT_TRUE(s.pic.image().isNull());
    // A new spread counts as stale when called without a time.
    EXPECT_TRUE(s.StaleComments());
    EXPECT_FALSE(c.date.has_value());
}
} // namespace

// A downloaded picture shown much smaller than it is (a strip thumbnail) is decoded at the
// decoder's smallest reduction that still covers the wanted side, never smaller.
TEST(SpreadPictureReduced, TakesTheSmallestReductionThatCoversTheSide) {
    QImage source(2048, 1024, QImage::Format_RGB32);
    source.fill(QColor(40, 120, 200));
    const SpreadPicture picture = SpreadPicture::fromEncoded(jpegcodec::encode(source, 90, 72).value());
    ASSERT_FALSE(picture.isNull());
    const struct {
        int longSide;
        QSize decoded;
    } cases[] = {
        {1, {256, 128}},   {230, {256, 128}},  {256, {256, 128}},    {257, {512, 256}},
        {460, {512, 256}}, {513, {1024, 512}}, {1025, {2048, 1024}}, {4096, {2048, 1024}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.reduced(c.longSide).size(), c.decoded) << "long side " << c.longSide;

    // A picture that holds pixels gives them as they are.
    const SpreadPicture pixels(source);
    // A pixel picture returns its full 2048 by 1024 pixels even when 230 is asked for.
    EXPECT_EQ(pixels.reduced(230).size(), QSize(2048, 1024));
}
