#include <gtest/gtest.h>

#include "records.h"

namespace {
struct StaleCase {
    const char* name;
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
    EXPECT_TRUE(s.StaleComments());
    EXPECT_FALSE(c.date.has_value());
}
} // namespace
