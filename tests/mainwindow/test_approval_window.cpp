// The approval read of a loaded album and the handler of its Done.
#include <QList>
#include <QTest>

#include "../platform/rawlistener.h"
#include "albums.h"
#include "endpoints.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "qzradiobox.h"
#include "windowfixture.h"

namespace {
// Fixture for the approval read: each test starts signed in, so album loads and approval reads
// reach the local service.
class WindowApproval : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // ASSERT inside SetUp ends the test here when sign-in fails, so no test body runs against
        // a signed-out window.
        ASSERT_TRUE(signIn());
    }

    /// An album whose spreads do not decide its approval, so the service must be asked.
    static void addUnapprovedSpread(const AlbumPtr& theAlbum) {
        // Only the in-memory album gains the spread; the service's spread list for that album is
        // left as it was.
        theAlbum->spreads.append(std::make_shared<spread>());
    }

    // Adds an album with the given spread count to the service, reloads the list and makes the
    // listed album with the returned id current. It returns the same shared album the window
    // holds, so tests can watch its approved flag change after later reads. When the id is not
    // listed it returns null.
    AlbumPtr addAndPick(const char* name, int spreads) {
        const long long id = service.addSampleAlbum(LocalService::sampleEmail, name, spreads, 600, 300);
        window->loadAlbums();
        for (const AlbumPtr& each : window->userAlbums) {
            if (each->albumid == id)
                return window->currentAlbum = each;
        }
        // ADD_FAILURE records a non-fatal failure because a fatal ASSERT cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << "album not listed";
        return nullptr;
    }

    // With all false the first spread stays unapproved: for three spreads only indices 1 and 2 are
    // approved, so the spreads alone cannot decide the album.
    void approveSpreadsOnService(long long albumId, bool all) {
        FormClient client;
        const auto spreads = service.spreadsOf(albumId);
        for (size_t i = 0; i < spreads.size(); ++i)
            if (all || i > 0)
                requestSpreadApprovalSet(client, albumId, spreads[i].id, true);
    }

    bool waitForDone() {
        // The read counts as done once the approval socket reports any outcome other than None,
        // whether success or failure; waitUntil returns false if that never happens.
        return testsupport::waitUntil(
            [&] { return window->SocketGetApproval->lastOutcome() != HTTPCoreSocket::Outcome::None; });
    }

    bool waitForLoad() {
        // Waiting for the load to end keeps a test from finishing while the window is still
        // loading.
        return testsupport::waitUntil([&] { return !window->Loading(); });
    }
};

// When every spread is approved the load decides on its own, at once, and sends nothing to the
// approval endpoint.
TEST_F(WindowApproval, EverySpreadApprovedDecidesWithoutAsking) {
    const AlbumPtr approved = addAndPick("All approved", 3);
    approveSpreadsOnService(approved->albumid, true);
    // The request log is emptied here so that only requests made by the load below are counted.
    service.clearRequests();
    window->loadAlbum();
    EXPECT_TRUE(approved->approved);
    ASSERT_TRUE(waitForLoad());
    // Checked only after the load ends, so a request sent late in the load would still be seen.
    EXPECT_TRUE(service.requestsTo(Endpoints::approval).empty());
}

TEST_F(WindowApproval, OneUnapprovedSpreadAsksTheServiceOnce) {
    const AlbumPtr pending = addAndPick("Pending", 3);
    // Spread 0 stays unapproved, so the load has to ask the service.
    approveSpreadsOnService(pending->albumid, false);
    FormClient client;
    // The album itself is stored as approved, so the read has a positive answer to bring back.
    ASSERT_EQ(requestAlbumApprovalSet(client, pending->albumid, true).kind, ApprovalSetReply::Kind::Stored);
    service.clearRequests();
    // The box starts unticked, so a tick at the end can only come from the reply.
    window->QzRadioBox1->setState(false);
    window->loadAlbum();
    // The read is asynchronous: right after loadAlbum returns, the flag still holds its old value.
    EXPECT_FALSE(pending->approved) << "unchanged until the reply arrives";
    ASSERT_TRUE(waitForDone());
    const auto asked = service.requestsTo(Endpoints::approval);
    ASSERT_EQ(asked.size(), 1u);
    // The body names the album by its id and nothing else.
    EXPECT_EQ(asked[0].body, "albumid=" + QByteArray::number(pending->albumid));
    EXPECT_TRUE(pending->approved) << "the service holds the date of the approval";
    EXPECT_TRUE(window->QzRadioBox1->state());
    ASSERT_TRUE(waitForLoad());
}

TEST_F(WindowApproval, ReplyGoesOnlyToTheAlbumItWasAskedFor) {
    const AlbumPtr asked = addAndPick("Asked", 1);
    FormClient client;
    requestAlbumApprovalSet(client, asked->albumid, true);
    // The reply waits at the service until another album is current.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::Hold, 0, 0});
    // Makes the album's spreads undecided, so checkForAlbumApproval goes to the service.
    addUnapprovedSpread(asked);
    window->checkForAlbumApproval(asked);
    // A second album with the next id, never stored on the service, becomes current while the
    // reply is held.
    auto other = std::make_shared<album>();
    other->albumid = asked->albumid + 1;
    window->currentAlbum = other;
    window->QzRadioBox1->setState(false);
    // Released only once the request is held, so the reply is sure to arrive after the current
    // album has changed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.held(Endpoints::approval) == 1; }));
    service.release();
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(asked->approved);
    EXPECT_FALSE(other->approved);
    EXPECT_FALSE(window->QzRadioBox1->state())
        << "the box shows the current album, which was not asked about";
}

TEST_F(WindowApproval, UntrustedCertificateIsAFailureThatChangesNothing) {
    const AlbumPtr pending = addAndPick("Untrusted", 1);
    FormClient client;
    ASSERT_EQ(requestAlbumApprovalSet(client, pending->albumid, true).kind, ApprovalSetReply::Kind::Stored)
        << "a read that got through would report the album approved";
    service.clearRequests();
    // With this variable unset the test expects the read to fail before the service logs any
    // request, and to leave the flag and the box as set below.
    qunsetenv("VELBO_CA_FILE");
    // Reset after the stored approval, so a read that got through would show up as true.
    pending->approved = false;
    window->QzRadioBox1->setState(false);
    addUnapprovedSpread(pending);
    window->checkForAlbumApproval(pending);
    ASSERT_TRUE(waitForDone());
    EXPECT_EQ(window->SocketGetApproval->lastOutcome(), HTTPCoreSocket::Outcome::Failure);
    EXPECT_FALSE(pending->approved);
    EXPECT_FALSE(window->QzRadioBox1->state());
    EXPECT_TRUE(service.requestsTo(Endpoints::approval).empty()) << "the request went out unverified";
    // The failure stays silent: neither a message nor an alert is raised.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

// A network's sign-in page answering the read is no word on the album: the box stays unticked and
// takes no click until a real read.
TEST_F(WindowApproval, APageInPlaceOfTheReadLeavesTheBoxDisabledUntilARealRead) {
    const AlbumPtr shown = addAndPick("Paged", 2);
    FormClient client;
    ASSERT_EQ(requestAlbumApprovalSet(client, shown->albumid, true).kind, ApprovalSetReply::Kind::Stored);
    ASSERT_TRUE(waitForLoad());
    int dones = 0;
    // Counts each Done of the approval socket, so every loadAndRead waits for its own read and not
    // an earlier one.
    QObject::connect(window->SocketGetApproval, &HTTPCoreSocket::Done, window, [&dones] { ++dones; });
    const auto loadAndRead = [&] {
        // Snapshot before the load: the wait needs a new Done and a finished load, in either
        // order.
        const int before = dones;
        window->loadAlbum();
        return testsupport::waitUntil([&] { return dones > before && !window->Loading(); });
    };

    // From here every approval read is answered by a network sign-in page.
    service.setFault(Endpoints::approval, {LocalService::FaultKind::SignInPage});
    ASSERT_TRUE(loadAndRead());
    EXPECT_FALSE(window->approvalKnown());
    EXPECT_FALSE(window->QzRadioBox1->isEnabled());
    EXPECT_FALSE(window->QzRadioBox1->state());
    service.clearRequests();
    // A click on the disabled box must not send an approveAlbum request or tick the box.
    QTest::mouseClick(window->QzRadioBox1, Qt::LeftButton);
    EXPECT_TRUE(service.requestsTo(Endpoints::approveAlbum).empty()) << "the box took a click";
    EXPECT_FALSE(window->QzRadioBox1->state());

    // With faults cleared, the next real read finds the album approved (stored above) and enables
    // the box again.
    service.clearFaults();
    ASSERT_TRUE(loadAndRead());
    EXPECT_TRUE(window->QzRadioBox1->isEnabled());
    EXPECT_TRUE(window->QzRadioBox1->state()) << "the service holds the album approved";
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

// One failure case: a label for test output and the fault the approval endpoint is given.
struct FailureCase {
    const char* name;
    LocalService::FaultKind fault;
};

// Lets gtest print the case by its label instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowApprovalFailure : public WindowApproval, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WindowApprovalFailure, ChangesNothing) {
    const AlbumPtr pending = addAndPick("Failing", 1);
    // A silence lasts for good, so the short limit is sure to end it; a page needs none.
    const LocalService::FaultKind fault = GetParam().fault;
    // Silence and Drop never answer, so the 1-second limit ends the wait; the page faults answer
    // on their own.
    if (fault == LocalService::FaultKind::Silence || fault == LocalService::FaultKind::Drop)
        window->testTimeoutSeconds = 1;
    service.setFault(Endpoints::approval, {fault, 0, 0});
    // Starting approved and ticked, any change made by the failed read would show.
    pending->approved = true;
    window->QzRadioBox1->setState(true);
    addUnapprovedSpread(pending);
    window->checkForAlbumApproval(pending);
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(pending->approved) << GetParam().name;
    EXPECT_TRUE(window->QzRadioBox1->state()) << GetParam().name;
    // After each of these failures the window does not treat the approval as known.
    EXPECT_FALSE(window->approvalKnown()) << GetParam().name;
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

// Four failures, each expected to leave the album, the box and the messages untouched.
INSTANTIATE_TEST_SUITE_P(Approval, WindowApprovalFailure,
                         ::testing::Values(FailureCase{"error page", LocalService::FaultKind::ServerError},
                                           FailureCase{"a network's sign-in page, status 200",
                                                       LocalService::FaultKind::SignInPage},
                                           FailureCase{"silence", LocalService::FaultKind::Silence},
                                           FailureCase{"dropped", LocalService::FaultKind::Drop}));

// One reply case: the raw body sent back, the album's approved flag before the read, the flag
// expected after it, and known.
struct StatusCase {
    const char* reply;
    bool before;
    bool after;
    bool known; ///< whether the reply counts as the service's word on the album
};

// Prints the reply and the starting flag, since two cases share one reply and differ only in
// before.
void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << '"' << c.reply << "\" from " << c.before;
}

class WindowApprovalStatus : public WindowApproval, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(WindowApprovalStatus, SetsTheAlbumAndTheBox) {
    const StatusCase& c = GetParam();
    const QByteArray reply = c.reply;
    // A raw listener answers every connection with the case's body in an OK reply and ignores the
    // request itself.
    testnet::RawListener fakeService([reply](const testnet::Connection& connection, const QByteArray&) {
        connection.send(testnet::okReply(reply));
    });
    // Points the secure service URL at the listener over plain HTTP on loopback, so the read
    // reaches it instead of the local service.
    qputenv("VELBO_SECURE_SERVICE_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(fakeService.port()).toUtf8());
    auto theAlbum = std::make_shared<album>();
    // Any id serves here, since the listener never reads the request.
    theAlbum->albumid = 31;
    theAlbum->approved = c.before;
    addUnapprovedSpread(theAlbum);
    window->currentAlbum = theAlbum;
    // As a load leaves it: the album's approval is not read yet, so the box takes no click.
    window->showApproval();
    // Ticked only after showApproval, so the box starts from the case's before value.
    window->QzRadioBox1->setState(c.before);
    window->checkForAlbumApproval(theAlbum);
    ASSERT_TRUE(waitForDone());
    EXPECT_EQ(theAlbum->approved, c.after) << c.reply;
    ASSERT_EQ(window->approvalKnown(), c.known) << c.reply;
    // Known replies set both the box and its enabled state; an unknown one leaves the box alone.
    if (c.known) {
        EXPECT_EQ(window->QzRadioBox1->state(), c.after) << c.reply;
        EXPECT_TRUE(window->QzRadioBox1->isEnabled()) << c.reply;
    } else {
        // The time-out's stand-in text says nothing about the album: the box is left as it was
        // and takes no click until the service answers.
        EXPECT_EQ(window->QzRadioBox1->state(), c.before) << c.reply;
        EXPECT_FALSE(window->QzRadioBox1->isEnabled()) << c.reply;
    }
}

// Worked cases: an empty text before the marker keeps the flag (true stays true, false stays
// false); a date or "all spreads approved" sets it true; "NOT APPROVED", "album not found" and any
// unrecognized text set it false; "Auth Required" keeps it and still counts as known; "timed out"
// keeps it but is not known.
INSTANTIATE_TEST_SUITE_P(
    Approval, WindowApprovalStatus,
    ::testing::Values(StatusCase{"all spreads approved<<endapproval>>a@b.c<<endlogin>>", false, true, true},
                      StatusCase{"NOT APPROVED<<endapproval>>all spreads approved<<endlogin>>", true, false,
                                 true},
                      StatusCase{"album not found<<endapproval>><<endlogin>>", true, false, true},
                      StatusCase{"2019-05-04 10:11:12<<endapproval>>a@b.c<<endlogin>>", false, true, true},
                      StatusCase{"<<endapproval>>a@b.c<<endlogin>>", true, true, true},
                      StatusCase{"<<endapproval>>a@b.c<<endlogin>>", false, false, true},
                      StatusCase{"Auth Required", true, true, true},
                      StatusCase{"timed out", true, true, false},
                      StatusCase{"Unexpected failure text", true, false, true}));
} // namespace
