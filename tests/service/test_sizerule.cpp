// The spread-size rule: the album's spread height, the verdict on a new picture, single-page padding.
#include <QImage>

#include <gtest/gtest.h>

#include "sizerule.h"

namespace {
using Kind = SizeRule::Verdict::Kind;

// Gives one size for each height, all of the same width.
QList<QSize> heights(int width, std::initializer_list<int> hs) {
    QList<QSize> sizes;
    for (int h : hs)
        sizes.append(QSize(width, h));
    return sizes;
}

// Returns a picture filled with one colour, red by default, so the tests can tell picture pixels
// from white padding.
QImage solid(int width, int height, QColor colour = QColor(200, 20, 20)) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The colour must match white exactly, so any grey edge left by scaling would fail this check.
bool isWhite(const QImage& picture, int x, int y) {
    return picture.pixelColor(x, y) == QColor(Qt::white);
}

// The result is 0 for an empty album, or for one with an invalid QSize when the widths agree. It
// is -1 when the album breaks the rule. With height 1024, a 2049 spread at either end is accepted
// but a 2050 spread is not. Widths must also agree, so one 2047-wide spread gives -1.
TEST(AlbumSpreadHeight, FollowsTheRule) {
    struct Case {
        QList<QSize> sizes;
        int height;
    };
    const Case cases[] = {
        {{}, 0},
        {heights(2048, {1024}), 1024},
        {heights(2048, {1024, 2048}), 1024},
        {heights(2048, {1024, 2049}), 1024},
        {heights(2048, {2049, 1024}), 1024},
        {heights(2048, {1024, 2050}), -1},
        {heights(2048, {1024, 1024}), 1024},
        {heights(2048, {2048, 1024, 2048}), 1024},
        {heights(2048, {2047, 1024, 1024}), 1024},
        {heights(2048, {512, 1024, 1024}), 512},
        {heights(2048, {1024, 2049, 2049}), -1},
        {heights(2048, {2048, 1024, 1000, 2048}), -1},
        {{QSize(2048, 1024), QSize(2048, 1024), QSize(2047, 1024)}, -1},
        {{QSize(2048, 1024), QSize(), QSize(2048, 1024)}, 0},
        {{QSize(2048, 1024), QSize(2000, 1024), QSize()}, -1},
    };
    // The case index is printed with any failure, because the cases have no names.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SizeRule::albumSpreadHeight(cases[i].sizes), cases[i].height) << "case " << i;
}

// An empty album has no height to match, so any picture is accepted unchanged.
TEST(SizeVerdict, AnEmptyAlbumTakesAnyPictureUnchanged) {
    EXPECT_EQ(SizeRule::judge({}, solid(2048, 2048), 0, false).kind, Kind::Accepted);
    EXPECT_EQ(SizeRule::judge({}, solid(333, 777), 0, false).kind, Kind::Accepted);
}

// A 2048 by 2048 page at index 0 of a 1024-high album becomes a 2048 by 1024 spread. The page is
// scaled to half width and placed on the right: x 10 and 1020 are white, while x 1030 and 2040 are
// red.
TEST(SizeVerdict, ASinglePageAtTheStartFillsTheRightHalf) {
    const SizeRule::Verdict verdict = SizeRule::judge(heights(2048, {1024}), solid(2048, 2048), 0, false);
    ASSERT_EQ(verdict.kind, Kind::Padded);
    ASSERT_EQ(verdict.padded.size(), QSize(2048, 1024));
    EXPECT_TRUE(isWhite(verdict.padded, 10, 500));
    EXPECT_TRUE(isWhite(verdict.padded, 1020, 500));
    EXPECT_EQ(verdict.padded.pixelColor(1030, 500), QColor(200, 20, 20));
    EXPECT_EQ(verdict.padded.pixelColor(2040, 10), QColor(200, 20, 20));
}

// At the end of the album the page goes on the left instead. That holds both for index 1 after one
// spread and for replacing the tall last spread of two.
TEST(SizeVerdict, ASinglePageAtTheEndFillsTheLeftHalf) {
    for (bool replacing : {false, true}) {
        const QList<QSize> album =
            replacing ? QList<QSize>{QSize(2048, 1024), QSize(2048, 2048)} : heights(2048, {1024});
        // Index 1 is the end both ways: the new position after one spread, and the last of two
        // when replacing.
        const SizeRule::Verdict verdict = SizeRule::judge(album, solid(2048, 2048), 1, replacing);
        ASSERT_EQ(verdict.kind, Kind::Padded) << replacing;
        EXPECT_EQ(verdict.padded.pixelColor(10, 500), QColor(200, 20, 20));
        EXPECT_TRUE(isWhite(verdict.padded, 1030, 500));
    }
}

// Padding follows the album's width of 3000 and height of 1500, so the halves meet at x 1500.
TEST(SizeVerdict, PaddingTakesTheAlbumsWidth) {
    const SizeRule::Verdict verdict =
        SizeRule::judge(heights(3000, {1500, 1500}), solid(3000, 3000), 2, false);
    ASSERT_EQ(verdict.kind, Kind::Padded);
    EXPECT_EQ(verdict.padded.size(), QSize(3000, 1500));
    EXPECT_EQ(verdict.padded.pixelColor(1490, 700), QColor(200, 20, 20));
    EXPECT_TRUE(isWhite(verdict.padded, 1510, 700));
}

// Each case is judged in the same way as above; only the kind of the verdict is checked.
TEST(SizeVerdict, RefusalsAndPlainAcceptance) {
    struct Case {
        const char* name;
        QList<QSize> album;
        QSize picture;
        int index;
        bool replacing;
        Kind kind;
    };
    // A single page is padded only at an end, so in the middle it is a mismatch. A spread of full
    // album size is accepted anywhere. An album that already breaks the rule gives
    // AlbumInconsistent. One tall middle spread among five does that, while among three it is
    // judged as a size mismatch. Replacing an album's lone spread with one of the same size is
    // accepted.
    const Case cases[] = {
        {"single page in the middle",
         heights(2048, {1024, 1024, 1024}),
         {2048, 2048},
         1,
         false,
         Kind::SizeMismatch},
        {"double page at the start", heights(2048, {1024, 1024}), {2048, 1024}, 0, false, Kind::Accepted},
        {"double page in the middle", heights(2048, {1024, 1024}), {2048, 1024}, 1, false, Kind::Accepted},
        {"another width, same height",
         heights(2048, {1024, 1024}),
         {1800, 1024},
         1,
         false,
         Kind::SizeMismatch},
        {"another width at the end", heights(2048, {1024}), {1800, 2048}, 1, false, Kind::SizeMismatch},
        {"another height", heights(2048, {1024, 1024}), {2048, 1000}, 1, false, Kind::SizeMismatch},
        {"album breaks the rule",
         heights(2048, {1024, 1024, 900}),
         {2048, 1024},
         1,
         false,
         Kind::AlbumInconsistent},
        {"replacement of another width",
         {QSize(2048, 1024), QSize(1800, 1024), QSize(2048, 1024)},
         {1800, 1024},
         1,
         true,
         Kind::AlbumInconsistent},
        {"five spreads, middle one tall",
         heights(2048, {1024, 1024, 2048, 1024, 1024}),
         {2048, 2048},
         2,
         true,
         Kind::AlbumInconsistent},
        {"three spreads, middle one tall",
         heights(2048, {1024, 2048, 1024}),
         {2048, 2048},
         1,
         true,
         Kind::SizeMismatch},
        {"an album's lone spread replaced", {QSize(1800, 900)}, {1800, 900}, 0, true, Kind::Accepted},
    };
    for (const Case& c : cases) {
        const SizeRule::Verdict verdict =
            SizeRule::judge(c.album, solid(c.picture.width(), c.picture.height()), c.index, c.replacing);
        EXPECT_EQ(verdict.kind, c.kind) << c.name;
    }
}

// The messages are compared exactly, including the two blanks after each full stop.
TEST(SizeRuleMessages, StayAsWritten) {
    EXPECT_EQ(
        SizeRule::albumInconsistentMessage,
        "Not all of your spread layouts are the same size.  You will need to fix this before continuing");
    EXPECT_EQ(SizeRule::sizeMismatchMessage,
              "The size of this spread is different than the rest of the album.  "
              "Please insert a spread of the same size");
}
} // namespace
