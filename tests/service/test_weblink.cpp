/*
 * Checks that albumWebLink and loginLink give the host from VELBO_WEB_URL, minus any trailing
 * slash, followed by a query of upper-case hexadecimal ids: c for the admin, a for the album when
 * one is given, and w=0 when afterCreation is set. Each LinkCase row runs as its own parameterised
 * test.
 */
#include <gtest/gtest.h>

#include "weblink.h"

namespace {
// Sets one variable for the test's life.
class WebHost {
public:
    explicit WebHost(const char* url) { qputenv("VELBO_WEB_URL", url); }
    // Unsetting on destruction keeps one test's host from reaching the next.
    ~WebHost() { qunsetenv("VELBO_WEB_URL"); }
};

struct LinkCase {
    const char* name;
    qint64 adminId;
    std::optional<qint64> albumId;
    bool afterCreation;
    const char* query;
};

class AlbumWebLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AlbumWebLink, IsTheHostFollowedByTheQuery) {
    const WebHost host("https://proof.example/");
    EXPECT_EQ(albumWebLink(GetParam().adminId, GetParam().albumId, GetParam().afterCreation),
              QStringLiteral("https://proof.example") + QString::fromLatin1(GetParam().query));
}

// 300 is hex 12C and 255 is FF, written with no prefix or padding.
const LinkCase kLinkCases[] = {
    {"AdminOnly", 300, std::nullopt, false, "?c=12C"},
    {"WithAlbum", 300, 255, false, "?c=12C&a=FF"},
    {"UpperCaseLetters", 10, 171, false, "?c=A&a=AB"},
    {"AfterCreationCarriesNoPassword", 10, 171, true, "?c=A&a=AB&w=0"},
    {"SignedOutAdminIsZero", -1, std::nullopt, false, "?c=0"},
    {"AlbumIdZeroOrLessIsZero", 7, -5, true, "?c=7&a=0&w=0"},
};

// Names each generated test after its case rather than its index.
INSTANTIATE_TEST_SUITE_P(Cases, AlbumWebLink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginLink, IsTheAlbumLinkWithoutAlbumOrPassword) {
    const WebHost host("https://proof.example");
    EXPECT_EQ(loginLink(0x2A), QStringLiteral("https://proof.example?c=2A"));
}
} // namespace
