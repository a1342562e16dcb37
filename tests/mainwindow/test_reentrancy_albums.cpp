// Album-side requests that wait with the event loop running, while the user picks another album,
// signs out or ticks the approval box again.
#include <functional>

#include <QtTest/QTest>

#include "endpoints.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "qzradiobox.h"
#include "windowfixture.h"

namespace {
class WindowReentrancy;

/// One re-entrancy case: the page it starts from, a fault on a path (a Hold of `count` requests
/// keeps them at the service until the user has acted), a blocking call that waits on it,
/// something the user does meanwhile, and what must hold once everything has settled.
struct ReentryCase {
    const char* name;
    std::function<void(WindowReentrancy&)> prepare; ///< may be empty
    const char* slowPath;
    LocalService::Fault fault;
    std::function<void(WindowReentrancy&)> blockingCall;
    std::function<void(WindowReentrancy&)> interrupt; ///< empty: nothing happens meanwhile
    std::function<void(WindowReentrancy&)> check;
};

void PrintTo(const ReentryCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowReentrancy : public WindowTest, public ::testing::WithParamInterface<ReentryCase> {
public:
    // The cases reach into the fixture from outside the test body.
    using WindowTest::messages;
    using WindowTest::service;
    using WindowTest::window;

    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(signIn());
        oneSpreadId = service.addSampleAlbum(LocalService::sampleEmail, "One", 1, 600, 300);
        threeSpreadsId = service.addSampleAlbum(LocalService::sampleEmail, "Three", 3, 600, 300);
        window->loadAlbums();
        ASSERT_TRUE(album(oneSpreadId) && album(threeSpreadsId));
    }

    AlbumPtr album(long long id) const {
        for (const AlbumPtr& each : window->userAlbums)
            if (each->albumid == id)
                return each;
        return nullptr;
    }

    std::string picturePath(long long albumId, long long spreadId) const {
        return "/datalocked/" + std::to_string(window->userId) + "/" + std::to_string(albumId) + "/" +
               std::to_string(spreadId) + ".jpg";
    }

    int indexOf(long long id) const { return int(window->userAlbums.indexOf(album(id))); }

    bool settle() {
        return testsupport::waitUntil([&] { return !window->Loading(); });
    }

    std::string secondPicturePath(long long albumId) const {
        return picturePath(albumId, service.spreadsOf(albumId)[1].id);
    }

    /// Shows the album with all its spreads loaded, before any fault is set.
    void showLoaded(long long id) {
        window->currentAlbum = album(id);
        window->loadAlbum();
        ASSERT_TRUE(settle());
        // The approval read answers on its own time; it must not land in the middle of a case.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window->SocketGetApproval->lastOutcome() != HTTPCoreSocket::Outcome::None; }));
    }

    long long oneSpreadId = 0;
    long long threeSpreadsId = 0;
};

const ReentryCase reentryCases[] = {
    {"AlbumPickedWhileTheFirstSpreadsCommentsLoad",
     // The picked album's second picture is held until the end, so its load is still under way
     // when the first album's cell handler gets its comments and returns.
     [](WindowReentrancy& t) {
         t.service.setFault(t.secondPicturePath(t.threeSpreadsId), {LocalService::FaultKind::Hold, 0, 0});
     },
     Endpoints::comments,
     // The load's own fetch and the first cell's; the pick lands while the cell's one waits, after
     // the load timer's first tick.
     {LocalService::FaultKind::Hold, 0, 2},
     [](WindowReentrancy& t) {
         t.window->currentAlbum = t.album(t.oneSpreadId);
         t.window->loadAlbum();
     },
     [](WindowReentrancy& t) {
         t.window->selectAlbum(t.indexOf(t.threeSpreadsId));
         EXPECT_TRUE(testsupport::waitUntil(
             [&] { return t.service.held(t.secondPicturePath(t.threeSpreadsId)) == 1; }));
     },
     [](WindowReentrancy& t) {
         EXPECT_EQ(t.window->currentAlbum, t.album(t.threeSpreadsId));
         const auto stored = t.service.spreadsOf(t.threeSpreadsId);
         ASSERT_EQ(t.window->ImageBrowser1->cells.size(), qsizetype(stored.size()))
             << "every spread of the album picked meanwhile arrives";
         for (size_t i = 0; i < stored.size(); ++i)
             EXPECT_EQ(t.window->ImageBrowser1->cells[qsizetype(i)]->theSpread->id, stored[i].id);
     }},
    {"SignedOutWhileTheAlbumListLoads",
     nullptr,
     Endpoints::albums,
     {LocalService::FaultKind::Hold, 0, 1},
     [](WindowReentrancy& t) { t.window->LoadUser(); },
     [](WindowReentrancy& t) { t.window->Logoff(); },
     [](WindowReentrancy& t) {
         EXPECT_FALSE(t.window->isLoggedInUser);
         EXPECT_FALSE(t.window->currentAlbum);
         EXPECT_TRUE(t.window->userAlbums.isEmpty());
         EXPECT_TRUE(t.window->ImageBrowser1->cells.isEmpty());
         EXPECT_TRUE(t.service.requestsTo(Endpoints::spreads).empty()) << "no album is loaded";
     }},
    {"FailedReloadKeepsTheAlbumOnShow",
     [](WindowReentrancy& t) { t.showLoaded(t.threeSpreadsId); },
     Endpoints::albums,
     {LocalService::FaultKind::ServerError, 0, 0},
     [](WindowReentrancy& t) { t.window->loadAlbums(); },
     nullptr,
     [](WindowReentrancy& t) {
         EXPECT_EQ(t.messages, QStringList{"Error loading the album list: Velbo answered with an error page: "
                                           "500 Internal Server Error"});
         EXPECT_EQ(t.window->currentAlbum, t.album(t.threeSpreadsId));
         EXPECT_EQ(t.window->userAlbums.size(), t.service.albumsOf(LocalService::sampleEmail).size());
         EXPECT_EQ(t.window->ImageBrowser1->cells.size(), 3);
     }},
    {"SecondTickWhileTheApprovalIsSet",
     [](WindowReentrancy& t) {
         t.showLoaded(t.oneSpreadId);
         t.window->currentAlbum->approved = false;
         t.window->QzRadioBox1->setState(false);
     },
     Endpoints::approveAlbum,
     {LocalService::FaultKind::Hold, 0, 1},
     [](WindowReentrancy& t) { QTest::mouseClick(t.window->QzRadioBox1, Qt::LeftButton); },
     [](WindowReentrancy& t) { QTest::mouseClick(t.window->QzRadioBox1, Qt::LeftButton); },
     [](WindowReentrancy& t) {
         EXPECT_EQ(t.service.requestsTo(Endpoints::approveAlbum).size(), 1u) << "the second tick is ignored";
         EXPECT_TRUE(t.window->currentAlbum->approved);
         EXPECT_TRUE(t.window->QzRadioBox1->state()) << "the box shows what was stored";
         EXPECT_FALSE(t.window->approvalSetUnderWay);
     }},
};

TEST_P(WindowReentrancy, SettlesOnWhatTheUserDidLast) {
    const ReentryCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    if (HasFatalFailure())
        return;
    service.setFault(c.slowPath, c.fault);
    service.clearRequests();
    // The user acts once every held request waits at the service; then they get their replies.
    bool interrupted = !c.interrupt;
    if (c.interrupt)
        testsupport::whenReady(
            window, [&] { return service.held(c.slowPath) == c.fault.count; },
            [&] {
                c.interrupt(*this);
                interrupted = true;
                service.release(c.slowPath);
            });
    c.blockingCall(*this);
    // Back at the outermost event loop, every handler the interrupt came into has returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return interrupted; }));
    service.release();
    ASSERT_TRUE(settle());
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Albums, WindowReentrancy, ::testing::ValuesIn(reentryCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
