// The Replace action's check of the new files' sizes, and which end pages it marks for padding.
#include <gtest/gtest.h>

#include "spreadsizecheck.h"

namespace {
struct SizeCase {
    const char* name;
    QStringList sizes;
    bool passed;
    bool padFirst;
    bool padLast;
};

// Each instance runs one SizeCase through SpreadSizeCheck::check and compares all three results,
// so a refused list must also leave both pad flags false.
class SpreadSizeCheckCases : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SpreadSizeCheckCases, JudgesTheList) {
    const SizeCase& c = GetParam();
    const SpreadSizeCheck result = SpreadSizeCheck::check(c.sizes);
    EXPECT_EQ(result.passed, c.passed);
    EXPECT_EQ(result.padFirstSpread, c.padFirst);
    EXPECT_EQ(result.padLastSpread, c.padLast);
}

// The half page is exactly half the full spread's width at the same height. The "odd width" case
// relies on this: 3001 has no whole half, so a 1500-wide first file is refused against it. The
// "one pixel short" case relies on it too: a 1500x999 first file fails only on height.
const QString full = QStringLiteral("3000x1000px");
const QString half = QStringLiteral("1500x1000px");

INSTANTIATE_TEST_SUITE_P(
    Lists, SpreadSizeCheckCases,
    ::testing::Values(
        // Three files or fewer are not compared, however they differ.
        SizeCase{"three differing files", {half, full, QStringLiteral("3000x900px")}, true, false, false},
        SizeCase{"one file", {QStringLiteral("17x3px")}, true, false, false},
        SizeCase{"half pages at both ends", {half, full, full, full, half}, true, true, true},
        SizeCase{"full spreads at both ends", {full, full, full, full, full}, true, false, false},
        SizeCase{"half page first only", {half, full, full, full}, true, true, false},
        SizeCase{"half page last only", {full, full, full, half}, true, false, true},
        SizeCase{"first not half of an odd width",
                 {half, QStringLiteral("3001x1000px"), QStringLiteral("3001x1000px"),
                  QStringLiteral("3001x1000px")},
                 false,
                 false,
                 false},
        SizeCase{"first half page one pixel short",
                 {QStringLiteral("1500x999px"), full, full, full},
                 false,
                 false,
                 false},
        SizeCase{
            "last of another height", {full, full, full, QStringLiteral("3000x1001px")}, false, false, false},
        SizeCase{"a middle file differs",
                 {full, full, QStringLiteral("3000x1001px"), full, full},
                 false,
                 false,
                 false},
        SizeCase{
            "first of another width", {QStringLiteral("2000x1000px"), full, full, full}, false, false, false},
        // A reference that is not a size text leaves the ends unchecked.
        SizeCase{"reference not a size",
                 {half, QStringLiteral("big"), QStringLiteral("big"), half},
                 true,
                 false,
                 false},
        SizeCase{"end not a size", {QStringLiteral("n/a"), full, full, full}, true, false, false},
        // A row without a size is refused at any length, short lists included.
        SizeCase{"zero-size row in a short list", {full, QStringLiteral("0x0px")}, false, false, false},
        SizeCase{"zero height in a long list",
                 {QStringLiteral("3000x0px"), QStringLiteral("3000x0px"), QStringLiteral("3000x0px"),
                  QStringLiteral("3000x0px")},
                 false,
                 false,
                 false}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "half page first only" becomes half_page_first_only. The cast
        // to unsigned char keeps std::isalnum defined for bytes above 127.
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });
} // namespace
