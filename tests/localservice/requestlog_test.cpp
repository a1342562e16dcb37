// What the service records of each request, and how it decodes form bodies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formdecoder.h"
#include "servicefixture.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// Pieces keep body order and repeats; only the first "=" splits a piece; a piece without "=" gets
// an empty value; empty pieces between "&" are dropped; escapes decode in either hex case.
TEST(FormDecoder, DecodesPiecesInOrder) {
    const struct {
        const char* body;
        Fields expected;
    } cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"b=2&a=1", {{"b", "2"}, {"a", "1"}}},
        {"name=one+two", {{"name", "one two"}}},
        {"x=a%2Db&y=a%2db", {{"x", "a-b"}, {"y", "a-b"}}},
        {"q=%26%3D%2B%25", {{"q", "&=+%"}}},
        {"t=%C3%A9t%C3%A9", {{"t", "\xC3\xA9t\xC3\xA9"}}},
        {"my+key%21=v", {{"my key!", "v"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"flag&e=", {{"flag", ""}, {"e", ""}}},
        {"&&a=1&&", {{"a", "1"}}},
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
        // Broken escapes stay as written.
        {"p=100%&q=%zz&r=%4", {{"p", "100%"}, {"q", "%zz"}, {"r", "%4"}}},
        {"z=%00end", {{"z", std::string("\0end", 4)}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeFormBody(c.body), c.expected) << c.body;
}

TEST_F(ServiceTest, LogsEachRequestWithItsDecodedFieldsInBodyOrder) {
    // Mixes an escaped dash, a "+" blank, escaped "&" and ";", multibyte UTF-8, an empty value and
    // a bare name.
    const std::string body = "b=x%2Dy&a=one+two&c=%26amp%3B&d=%C3%A9t%C3%A9&e=&f";
    post(userNamePath, body);

    const auto logged = m_service.requests();
    ASSERT_EQ(logged.size(), 1u);
    const LocalService::Request& request = logged[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, userNamePath);
    EXPECT_EQ(request.version, "HTTP/1.0");
    // The raw body is logged byte for byte, next to its decoded form.
    EXPECT_EQ(request.body, QByteArray::fromStdString(body));
    const Fields expected = {{"b", "x-y"}, {"a", "one two"}, {"c", "&amp;"}, {"d", "\xC3\xA9t\xC3\xA9"},
                             {"e", ""},    {"f", ""}};
    EXPECT_EQ(request.form, expected);
    EXPECT_EQ(request.field("a"), "one two");
    // A field that was not sent reads as "", the same as one sent empty.
    EXPECT_EQ(request.field("missing"), "");
}

TEST_F(ServiceTest, LogsTheHeadersTheClientSent) {
    post(userNamePath, "adminemail=x");
    const auto request = m_service.requests().at(0);
    EXPECT_EQ(request.header("content-type"), rawhttp::formType);
    // Header lookup ignores case; 12 is the byte length of the body posted above.
    EXPECT_EQ(request.header("CONTENT-LENGTH"), "12");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(m_port));
    // Only what came on the wire, none of the server's own bookkeeping.
    EXPECT_EQ(request.headers.size(), 3u);
}

TEST_F(ServiceTest, BodyNotDeclaredAsFormIsLoggedButNotDecoded) {
    rawhttp::Request raw;
    raw.path = userNamePath;
    raw.body = "a=1&b=2";
    // An empty content type makes the client send no Content-Type header at all.
    raw.contentType = "";
    rawhttp::exchange(m_port, raw);
    const auto request = m_service.requests().at(0);
    EXPECT_EQ(request.body, "a=1&b=2");
    EXPECT_TRUE(request.form.empty());
}

TEST_F(ServiceTest, LogsUnknownPathsAndOtherMethodsToo) {
    // An unknown script still gets logged, though it is answered with 404.
    const auto reply = post("/crm_scripts/velbo/nosuchscript.php", "a=1");
    EXPECT_EQ(reply.status(), 404);
    rawhttp::Request get;
    get.method = "GET";
    get.path = "/images/1.jpg";
    get.contentType = "";
    rawhttp::exchange(m_port, get);

    const auto logged = m_service.requests();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].path, "/crm_scripts/velbo/nosuchscript.php");
    EXPECT_EQ(logged[1].method, "GET");
    EXPECT_EQ(logged[1].path, "/images/1.jpg");
}

TEST_F(ServiceTest, RequestsToOnePathInArrivalOrderAndClearing) {
    post(userNamePath, "adminemail=first");
    post(signInPath, "adminemail=between");
    post(userNamePath, "adminemail=second");

    // Only requests to the given path, kept in the order they arrived.
    const auto toUserName = m_service.requestsTo(userNamePath);
    ASSERT_EQ(toUserName.size(), 2u);
    EXPECT_EQ(toUserName[0].field("adminemail"), "first");
    EXPECT_EQ(toUserName[1].field("adminemail"), "second");

    m_service.clearRequests();
    EXPECT_TRUE(m_service.requests().empty());
    // Clearing empties the log only; later requests are logged as before.
    post(signInPath, "");
    EXPECT_EQ(m_service.requests().size(), 1u);
}
} // namespace
