// Fault injection: each kind as the client sees it, its scope, and stop() while one holds a request.
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "guards.h"
#include "servicefixture.h"
#include "testsupport.h"

namespace {
using Kind = LocalService::FaultKind;
using namespace std::chrono_literals;

// A complete mail form with the right guard. Without a fault, the mail script answers with a reply
// containing "sent" and the outbox gains one mail.
std::string validMail() {
    return rawhttp::encodeForm({{"to_email", "support@velbo.test"},
                                {"testing", mailGuard},
                                {"subject", "s"},
                                {"body", "b"},
                                {"from_email", "photographer@velbo.test"}});
}

struct FaultCase {
    const char* name;
    LocalService::Fault fault;
    // status 0 means the connection closed without a single byte of reply.
    int status;           ///< 0: no reply at all
    std::string bodyPart; ///< found in the reply body
    // The least time the client must wait. Each bound sits a little below the fault's
    // milliseconds, for example 380ms for a 400 ms delay.
    std::chrono::milliseconds atLeast;
    // Whether the mail script ran, seen as one mail in the outbox.
    bool scriptRuns;
};

const FaultCase faultCases[] = {
    {"Delay", {Kind::Delay, 400}, 200, "sent", 380ms, true},
    {"SlowBody", {Kind::SlowBody, 150}, 200, "sent", 140ms, true},
    {"Silence", {Kind::Silence, 400}, 0, "", 380ms, false},
    // The script runs, so the mail goes out, but the client hears nothing.
    {"ActThenSilence", {Kind::ActThenSilence, 300}, 0, "", 280ms, true},
    {"Drop", {Kind::Drop, 0}, 0, "", 0ms, false},
    {"ServerError", {Kind::ServerError, 0}, 500, "Internal Server Error", 0ms, false},
    {"SignInPage", {Kind::SignInPage, 0}, 200, "<title>Guest Wi-Fi &amp; Sign-in</title>", 0ms, false},
    {"Answer", {Kind::Answer, 0, 0, 0, "erased"}, 200, "erased", 0ms, false},
};

// Lets gtest show a case by its name instead of dumping the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Faults : public ServiceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ShapeTheReplyAsDescribed) {
    const FaultCase& c = GetParam();
    m_service.setFault(mailPath, c.fault);
    const rawhttp::Reply reply = post(mailPath, validMail());

    // Under every fault the connection is accepted and ends before the client's own timeout; only
    // the reply differs.
    ASSERT_TRUE(reply.connected);
    EXPECT_FALSE(reply.timedOut);
    EXPECT_EQ(reply.status(), c.status);
    EXPECT_GE(reply.elapsed, c.atLeast);
    if (c.status == 0) {
        // With no status, not even headers may have arrived.
        EXPECT_TRUE(reply.bytes.empty()) << reply.bytes;
    } else {
        EXPECT_NE(reply.body().find(c.bodyPart), std::string::npos) << reply.body();
        // The replies that do arrive, the 500 and the sign-in page included, are served as
        // text/html.
        EXPECT_EQ(reply.header("Content-Type"), "text/html");
    }
    EXPECT_EQ(m_service.outbox().size(), c.scriptRuns ? 1u : 0u) << "whether the service acted";
    // Each request is logged exactly once, whether or not the script ran or the client got an
    // answer.
    EXPECT_EQ(m_service.requestsTo(mailPath).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(LocalService, Faults, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, CutAtSendsExactlyThatManyBytesUnderTheFullLength) {
    const std::string whole = "First=Ann,Last=Photographer";
    // Cuts of 0, 10 and 26 bytes of the 27-byte reply. For cut 10, Content-Length still says 27
    // but the body is only "First=Ann,".
    for (const std::size_t cut : {std::size_t(0), std::size_t(10), whole.size() - 1}) {
        LocalService::Fault fault{Kind::CutAt, 0, 1};
        fault.bytes = cut;
        // The fault is set again before each request, so every cut applies to exactly one request.
        m_service.setFault(userNamePath, fault);
        const auto reply = post(userNamePath, "adminemail=photographer%40velbo.test");
        EXPECT_EQ(reply.header("Content-Length"), std::to_string(whole.size())) << cut;
        EXPECT_EQ(reply.body(), whole.substr(0, cut)) << cut;
    }
}

TEST_F(ServiceTest, SlowBodyArrivesInPiecesWithTheRightLength) {
    // Pieces far enough apart that a busy client still reads each one before the next comes.
    m_service.setFault(userNamePath, {Kind::SlowBody, 250});
    // The SlowBody fault is set with 250 here rather than the 150 used in the fault table, spacing
    // the pieces further apart.
    const auto reply = post(userNamePath, "adminemail=photographer%40velbo.test");

    const std::string expected = "First=Ann,Last=Photographer";
    EXPECT_EQ(reply.body(), expected);
    EXPECT_EQ(reply.header("Content-Length"), std::to_string(expected.size()));
    // 27 bytes a few at a time: the headers, then several separate pieces.
    EXPECT_GE(reply.arrivals.size(), 5u);
    // With 250 ms between pieces, a spread of at least 1000 ms means at least four gaps, so the
    // body did not arrive all at once.
    EXPECT_GE(reply.arrivals.back() - reply.arrivals.front(), 1000ms);
}

TEST_F(ServiceTest, SilencedRequestIsLoggedWhileHeldAndOtherPathsStillAnswer) {
    // Silent until stop(), so the silence outlasts whatever the test does meanwhile.
    m_service.setFault(signInPath, {Kind::Silence, 0});
    auto held = std::async(std::launch::async, [this] { return post(signInPath, "adminemail=a"); });
    auto heldToo = std::async(std::launch::async, [this] { return post(signInPath, "adminemail=b"); });
    // waitUntil polls until both held requests are logged, so the rest of the test runs while both
    // connections are open.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_service.requestsTo(signInPath).size() == 2; }));

    const auto other = post(userNamePath, "adminemail=photographer%40velbo.test");
    EXPECT_EQ(other.body(), "First=Ann,Last=Photographer");
    // A zero wait that times out shows the silenced request is still pending.
    EXPECT_EQ(held.wait_for(0ms), std::future_status::timeout);

    // stop() ends both held connections; their clients get no bytes and no timeout.
    m_service.stop();
    EXPECT_TRUE(held.get().bytes.empty());
    EXPECT_TRUE(heldToo.get().bytes.empty());
}

TEST_F(ServiceTest, HeldRequestIsAnsweredWhenReleased) {
    // A Hold fault keeps each request on its path until release of that path. held(path) counts
    // one path and held() counts all paths.
    m_service.setFault(userNamePath, {Kind::Hold, 0});
    auto held = std::async(std::launch::async,
                           [this] { return post(userNamePath, "adminemail=photographer%40velbo.test"); });
    auto heldToo = std::async(std::launch::async, [this] { return post(userNamePath, "adminemail=x"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_service.held(userNamePath) == 2; }));
    EXPECT_EQ(m_service.held(), 2);
    EXPECT_EQ(m_service.held(signInPath), 0);
    EXPECT_EQ(post(signInPath, "").body(), "Error: missing fields") << "other paths answer meanwhile";
    EXPECT_EQ(held.wait_for(0ms), std::future_status::timeout);

    m_service.release(signInPath);
    EXPECT_EQ(m_service.held(userNamePath), 2) << "a release of another path lets nothing go";
    m_service.release(userNamePath);
    EXPECT_EQ(m_service.held(), 0);
    EXPECT_EQ(held.get().body(), "First=Ann,Last=Photographer");
    // The second request names an unknown email, so once released it gets the script's ordinary
    // "nothing".
    EXPECT_EQ(heldToo.get().body(), "nothing");

    // The fault stands: the next request is held again, and stop() ends it like a silence.
    auto late = std::async(std::launch::async, [this] { return post(userNamePath, "adminemail=x"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_service.held() == 1; }));
    m_service.stop();
    const auto cut = late.get();
    // A connection cut by stop() ends at once instead of running into the client's timeout.
    EXPECT_FALSE(cut.timedOut);
    EXPECT_TRUE(cut.bytes.empty());
}

TEST_F(ServiceTest, StopReturnsWhileSilenceHoldsConnections) {
    m_service.setFault(signInPath, {Kind::Silence, 0});
    // One silence lasts until stop() and the other a full minute, so both are still open when
    // stop() is called.
    m_service.setFault(userNamePath, {Kind::Silence, 60000});
    auto untilStop = std::async(std::launch::async, [this] { return post(signInPath, ""); });
    auto long_ = std::async(std::launch::async, [this] { return post(userNamePath, ""); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_service.requests().size() == 2; }));

    const auto before = std::chrono::steady_clock::now();
    m_service.stop();
    // Far below either silence: stop() must not sit them out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(testsupport::slackMs));
    // After stop() the service reports no port.
    EXPECT_EQ(m_service.port(), -1);

    for (auto* pending : {&untilStop, &long_}) {
        const auto reply = pending->get();
        EXPECT_FALSE(reply.timedOut);
        EXPECT_TRUE(reply.bytes.empty());
    }
}

TEST_F(ServiceTest, StopCutsASlowBodyShort) {
    m_service.setFault(userNamePath, {Kind::SlowBody, 60000});
    auto slow = std::async(std::launch::async,
                           [this] { return post(userNamePath, "adminemail=photographer%40velbo.test"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_service.requests().empty(); }));
    m_service.stop();
    const auto reply = slow.get();
    EXPECT_FALSE(reply.timedOut);
    // Cut short by stop(), the body is shorter than the 27-byte reply.
    EXPECT_LT(reply.body().size(), std::string("First=Ann,Last=Photographer").size());
}

TEST_F(ServiceTest, FaultAppliesOnlyToItsPathUntilCleared) {
    m_service.setFault(signInPath, {Kind::ServerError, 0});
    EXPECT_EQ(post(signInPath, "").status(), 500);
    EXPECT_EQ(post(signInPath, "").status(), 500);
    // A fault on one path leaves other paths answering normally.
    EXPECT_EQ(post(userNamePath, "").body(), "nothing");

    m_service.clearFaults();
    EXPECT_EQ(post(signInPath, "").body(), "Error: missing fields");

    m_service.setFault(signInPath, {Kind::Drop, 0});
    // Setting a None fault replaces the Drop on that path, so the script answers normally again.
    m_service.setFault(signInPath, {Kind::None, 0});
    EXPECT_EQ(post(signInPath, "").body(), "Error: missing fields");
}

TEST_F(ServiceTest, CountedFaultWearsOff) {
    // The third value 2 makes the fault last two requests; the third request is answered normally.
    m_service.setFault(signInPath, {Kind::Drop, 0, 2});
    EXPECT_TRUE(post(signInPath, "").bytes.empty());
    EXPECT_TRUE(post(signInPath, "").bytes.empty());
    EXPECT_EQ(post(signInPath, "").body(), "Error: missing fields");
}
} // namespace
