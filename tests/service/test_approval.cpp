// The approval read: the status words, the decision from the spreads, and the asynchronous
// request class that carries it.
#include <QElapsedTimer>
#include <QList>

#include <gtest/gtest.h>

#include "../platform/rawlistener.h"
#include "approval.h"
#include "httpcoresocket.h"
#include "test_albums_fixture.h"
#include "testsupport.h"
#include "textutil.h"

namespace {
// One row of the parameterised status test: the raw reply text and the status parseApprovalStatus
// must give for it.
struct StatusCase {
    const char* reply;
    ApprovalStatus status;
};

// GoogleTest finds this through argument-dependent lookup, so a failing case is named by its
// quoted reply rather than by the struct's raw bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << '"' << c.reply << '"';
}

class ApprovalStatuses : public ::testing::TestWithParam<StatusCase> {};

// The reply is streamed after the check as well, so the failure message shows it beside the
// printed parameter.
TEST_P(ApprovalStatuses, MapToTheirMeaning) {
    EXPECT_EQ(parseApprovalStatus(QString::fromUtf8(GetParam().reply)), GetParam().status)
        << GetParam().reply;
}

// Only the text before the approval marker decides: words after it are ignored, as the third case
// shows with an approval there that still gives NotApproved. Words and markers match in any case,
// a bare reply with no marker still counts, and a well-formed date stamp counts as approved. An
// empty field, an empty reply or "Auth Required" leaves the status Unchanged, while any other
// text, such as a service error, is NotApproved.
INSTANTIATE_TEST_SUITE_P(
    Approval, ApprovalStatuses,
    ::testing::Values(StatusCase{"all spreads approved<<endapproval>>anna@example.com<<endlogin>>",
                                 ApprovalStatus::Approved},
                      StatusCase{"ALL SPREADS APPROVED", ApprovalStatus::Approved},
                      StatusCase{"not approved<<endapproval>>all spreads approved<<endlogin>>",
                                 ApprovalStatus::NotApproved},
                      StatusCase{"Not Approved<<ENDAPPROVAL>><<endlogin>>", ApprovalStatus::NotApproved},
                      StatusCase{"album not found<<endapproval>><<endlogin>>", ApprovalStatus::NotApproved},
                      StatusCase{"2019-05-04 10:11:12<<endapproval>>x<<endlogin>>", ApprovalStatus::Approved},
                      StatusCase{"2019-13-45 10:11:12<<endapproval>>", ApprovalStatus::NotApproved},
                      StatusCase{"<<endapproval>>anna@example.com<<endlogin>>", ApprovalStatus::Unchanged},
                      StatusCase{"", ApprovalStatus::Unchanged},
                      StatusCase{"Auth Required", ApprovalStatus::Unchanged},
                      StatusCase{"Database unavailable", ApprovalStatus::NotApproved}));

// A page in place of the reply, such as a network's sign-in page, is no word on the album.
INSTANTIATE_TEST_SUITE_P(
    Pages, ApprovalStatuses,
    ::testing::Values(
        StatusCase{"\r\n  <!doctype html><html><title>Guest Wi-Fi</title></html>", ApprovalStatus::NotAReply},
        StatusCase{"<HTML><body>not approved<<endapproval>></body></HTML>", ApprovalStatus::NotAReply},
        StatusCase{"<!-- portal --><html><body>Sign in</body></html>", ApprovalStatus::NotAReply},
        StatusCase{"<?xml version=\"1.0\"?><html><body>Sign in</body></html>", ApprovalStatus::NotAReply},
        StatusCase{"\xEF\xBB\xBF<html><body>Sign in</body></html>", ApprovalStatus::NotAReply}));

// A date with a field out of range is no approval date.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeDates, ApprovalStatuses,
    ::testing::Values(StatusCase{"2024-05-30 50:11:12<<endapproval>>x<<endlogin>>",
                                 ApprovalStatus::NotApproved},
                      StatusCase{"4294969320-05-30 10:11:12<<endapproval>>", ApprovalStatus::NotApproved},
                      StatusCase{"2024-02-30 10:11:12<<endapproval>>", ApprovalStatus::NotApproved},
                      StatusCase{"2024-5-30 9:1:2.5<<endapproval>>", ApprovalStatus::Approved}));

// Builds an album whose spreads carry the given flags in order; an empty list gives an album with
// no spreads.
AlbumPtr albumWithSpreads(std::initializer_list<bool> approvals) {
    auto result = std::make_shared<album>();
    for (const bool approved : approvals) {
        auto each = std::make_shared<spread>();
        each->approved = approved;
        result->spreads.append(each);
    }
    return result;
}

// The local decision is false for an album with no spreads and true when every spread is approved.
// It is nullopt, meaning no local answer, as soon as the flags disagree.
TEST(ApprovalFromSpreads, DecidesLocallyWhenItCan) {
    EXPECT_EQ(approvalFromSpreads(*albumWithSpreads({})), std::optional<bool>(false));
    EXPECT_EQ(approvalFromSpreads(*albumWithSpreads({true, true, true})), std::optional<bool>(true));
    EXPECT_EQ(approvalFromSpreads(*albumWithSpreads({true, false, true})), std::nullopt);
}

/// Records every Done of a socket with the outcome it carried.
struct DoneRecorder {
    // The handler reads lastOutcome at the moment Done fires, so each entry in outcomes pairs with
    // the reply at the same index. It captures the recorder and the socket by reference, so both
    // must stay alive while the socket can emit.
    explicit DoneRecorder(HTTPCoreSocket& socket) {
        QObject::connect(&socket, &HTTPCoreSocket::Done, [this, &socket](const QString& reply) {
            replies << reply;
            outcomes.push_back(socket.lastOutcome());
        });
    }
    // Counts with >= so a surplus Done still ends the wait; the result is waitUntil's, which the
    // tests assert before indexing into replies.
    bool waitFor(int count) {
        return testsupport::waitUntil([&] { return replies.size() >= count; });
    }
    QStringList replies;
    std::vector<HTTPCoreSocket::Outcome> outcomes;
};

using ApprovalRead = AlbumServiceTest;

TEST_F(ApprovalRead, DeliversTheServiceReplyOnce) {
    // The sample album has 2 spreads and is still pending, so the service answers with the
    // not-approved word before the marker.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Pending", 2);
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(approvalReadForm(albumId));
    socket.post(approvalReadUrl(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_TRUE(done.replies[0].startsWith(QStringLiteral("not approved<<endapproval>>")));
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::Reply);
    const auto requests = service.requestsTo(Endpoints::approval);
    ASSERT_EQ(requests.size(), 1u);
    // The body is exactly the form: one albumid field carrying the new album's id, with nothing
    // appended.
    EXPECT_EQ(requests[0].body, "albumid=" + QByteArray::number(albumId));
    // Settled, the request has nothing left that its limit could end with a second Done.
    EXPECT_FALSE(socket.waiting());
    // Runs the event loop for half a second so any leftover timer of the request would have fired;
    // the count must still be one.
    testsupport::runEventsFor(500);
    EXPECT_EQ(done.replies.size(), 1) << "no second Done";
}

TEST_F(ApprovalRead, SilenceTimesOutOnceAtTheLimit) {
    // The service holds its reply until the test lets it go, so only the limit can end the wait.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::Hold, 0, 0});
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(approvalReadForm(31));
    QElapsedTimer clock;
    clock.start();
    // The limit passed here is 1 second. The elapsed time must exceed it but stay within the
    // test's slack, so both a Done that fires early and one that lags well behind fail.
    socket.post(approvalReadUrl(), 1);
    ASSERT_TRUE(done.waitFor(1));
    // Converts milliseconds to seconds: an elapsed 1040 becomes 1.04, which passes only when
    // slackMs exceeds 40.
    const double seconds = double(clock.elapsed()) / 1000.0;
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 1.0 + testsupport::slackMs / 1000.0);
    // A timed-out read arrives through the same Done signal with the fixed text "timed out", and
    // the outcome tells it apart from a service reply with those words.
    EXPECT_EQ(done.replies[0], "timed out");
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::TimedOut);
    EXPECT_FALSE(socket.waiting());
    // Letting the held reply go after the time-out checks that a late answer gives no second Done;
    // the following second of events gives it time to arrive.
    service.release();
    testsupport::runEventsFor(1000);
    EXPECT_EQ(done.replies.size(), 1) << "a reply after the time-out raises nothing";
}

TEST_F(ApprovalRead, ErrorPageArrivesAsItsBody) {
    // This fault makes the service answer the approval endpoint with an error status.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::ServerError, 0, 0});
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(approvalReadForm(31));
    socket.post(approvalReadUrl(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    // The error page's body is handed over as the reply, so a caller must look at the outcome,
    // ErrorStatus here, to know the service did not answer normally.
    EXPECT_TRUE(done.replies[0].contains(QStringLiteral("Internal Server Error")));
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::ErrorStatus);
}

TEST_F(ApprovalRead, SlowBodyIsDeliveredWhole) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Slow", 1);
    // The body is sent slowly under this fault; ending with the login marker shows the reply was
    // delivered after the last part arrived, not at the first chunk.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::SlowBody, 5, 0});
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(approvalReadForm(albumId));
    socket.post(approvalReadUrl(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_TRUE(done.replies[0].endsWith(QStringLiteral("<<endlogin>>")));
}

TEST(HTTPCoreSocketRequests, RefusedConnectionIsOneFailure) {
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    // The test expects a refused connection at this local address; no form is set, since the read
    // fails before any body matters.
    socket.post(QStringLiteral("http://127.0.0.1:9/crm_scripts/velbo/velbogetapproval.php"),
                testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::Failure);
    // The failure still carries a non-empty reply text, and the following 300 ms check that no
    // second Done comes after it.
    EXPECT_FALSE(done.replies[0].isEmpty());
    testsupport::runEventsFor(300);
    EXPECT_EQ(done.replies.size(), 1);
}

TEST(HTTPCoreSocketRequests, CredentialsDemandIsAuthRequired) {
    // The raw listener answers every request with a 401 carrying a Basic challenge and a short
    // body, bypassing the local service.
    testnet::RawListener server([](const testnet::Connection& c, const QByteArray&) {
        c.send("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"velbo\"\r\n"
               "Content-Length: 6\r\n\r\ndenied");
    });
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.post(server.url(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    // The body "denied" is not passed on; the socket replaces it with "Auth Required", the same
    // text parseApprovalStatus maps to Unchanged.
    EXPECT_EQ(done.replies[0], "Auth Required");
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::AuthRequired);
}

TEST(HTTPCoreSocketRequests, EncodesTheFormLikeTheClassicClient) {
    testnet::RawListener server(
        [](const testnet::Connection& c, const QByteArray&) { c.send(testnet::okReply("ok")); });
    // The note mixes a leading space with characters that form encoding treats specially, so the
    // expected string below pins each escape.
    Form form;
    form.add(QStringLiteral("albumid"), 31);
    form.add(QStringLiteral("note"), QStringLiteral(" a b&c-d_e=f%"));
    form.add(QStringLiteral("third"), QStringLiteral("x"));
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(form);
    socket.post(server.url(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    const QByteArray request = server.lastRequest();
    // The request body is everything after the first blank line of the raw request, and it must
    // match the encoding byte for byte.
    EXPECT_EQ(request.mid(request.indexOf("\r\n\r\n") + 4), form.encoded());
    // Spaces become '+', and '&', '-', '_', '=' and '%' become percent escapes, so a value can
    // never split into extra fields; fields keep the order they were added in.
    EXPECT_EQ(form.encoded(), "albumid=31&note=+a+b%26c%2Dd%5Fe%3Df%25&third=x");
    EXPECT_TRUE(request.contains("Content-Type: application/x-www-form-urlencoded"));
}

TEST(HTTPCoreSocketRequests, ReplyThatIsNotUtf8IsStillDelivered) {
    testnet::RawListener server([](const testnet::Connection& c, const QByteArray&) {
        // The body holds one byte that is not valid UTF-8 on its own.
        c.send(testnet::okReply("caf\xE9 approved"));
    });
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.post(server.url(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(1));
    // The test expects that byte to read as é, the same character decodeServiceText gives for its
    // two-byte UTF-8 form on the next line.
    EXPECT_EQ(done.replies[0], QStringLiteral(u"caf\u00E9 approved"));
    EXPECT_EQ(decodeServiceText("caf\xC3\xA9"), QStringLiteral(u"caf\u00E9"));
}

TEST_F(ApprovalRead, NewerPostCancelsTheWaitingOneAndEachGetsOneDone) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Second", 1);
    // The hold fault keeps the first approval request waiting at the service, so it is still
    // pending when the second post starts.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::Hold, 0, 1});
    HTTPCoreSocket socket;
    DoneRecorder done(socket);
    socket.SetFormData(approvalReadForm(31));
    socket.post(approvalReadUrl(), testsupport::hangSeconds);
    // Waiting until the service holds exactly one request makes sure the first post reached it
    // before the second is sent, so the cancellation meets a live request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.held(Endpoints::approval) == 1; }));
    // The same socket is reused with a new form for a real album, so this post replaces the
    // waiting one.
    socket.SetFormData(approvalReadForm(albumId));
    socket.post(approvalReadUrl(), testsupport::hangSeconds);
    ASSERT_TRUE(done.waitFor(2));
    // The replaced request ends with its own Done marked Cancelled, and the newer one gets its
    // reply, so each post yields one Done.
    EXPECT_EQ(done.outcomes[0], HTTPCoreSocket::Outcome::Cancelled);
    EXPECT_EQ(done.outcomes[1], HTTPCoreSocket::Outcome::Reply);
    EXPECT_TRUE(done.replies[1].contains(QStringLiteral("<<endapproval>>")));
    // The first request's reply, let go now, reaches nobody.
    service.release();
    testsupport::runEventsFor(1000);
    EXPECT_EQ(done.replies.size(), 2);
}
} // namespace
