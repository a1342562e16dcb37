// The album list, album deletion and the Approve Album tick box on the main window.
#include <QLabel>

#include "endpoints.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "qzradiobox.h"
#include "windowfixture.h"

namespace {
// Fixture for the album list, deletion and the approval box. Tests start signed in but with no
// list loaded, so each test lists albums itself.
class WindowAlbums : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(signIn());
    }

    // Polls until no load is running; returns false if waitUntil gives up.
    bool waitForLoad() {
        return testsupport::waitUntil([&] { return !window->Loading(); });
    }

    /// Lists the albums and makes the one named current, without loading it.
    AlbumPtr listAndPick(const QString& name) {
        // Lists first so the returned pointer is the window's own album object, the one
        // currentAlbum must hold.
        window->loadAlbums();
        for (const AlbumPtr& each : window->userAlbums) {
            if (each->albumname == name) {
                window->currentAlbum = each;
                return each;
            }
        }
        // Records the failure and returns null; a caller that uses the result afterwards depends
        // on the album existing.
        ADD_FAILURE() << "no album " << name.toStdString();
        return nullptr;
    }
};

// The window's list must match the service's albums for the sample account, in the same order, and
// the placard must stay hidden.
TEST_F(WindowAlbums, ListFollowsTheService) {
    window->loadAlbums();
    const auto stored = service.albumsOf(LocalService::sampleEmail);
    ASSERT_EQ(window->userAlbums.size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(window->userAlbums[qsizetype(i)]->albumid, stored[i].id);
    EXPECT_FALSE(window->Canvas1->isVisible());
}

TEST_F(WindowAlbums, NoAlbumsShowsThePlacardBelowTheBrandStrip) {
    // A user id with no albums at the service, so the list comes back empty without an error.
    window->userId = 987654;
    window->loadAlbums();
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(window->Canvas1->isVisible());
    // The placard fills the parent from the bottom of Rectangle1 downward. For example, a strip at
    // y 0 and 60 high in a 600-high parent gives a placard at y 60 that is 540 high and full
    // width.
    const int top = window->Rectangle1->y() + window->Rectangle1->height();
    EXPECT_EQ(window->Canvas1->geometry(), QRect(0, top, window->Canvas1->parentWidget()->width(),
                                                 window->Canvas1->parentWidget()->height() - top));
}

// Each fault must give exactly one message naming the album list and the reason. It must also
// leave the list empty and keep the placard hidden.
TEST_F(WindowAlbums, ListErrorSaysWhichListAndWhyOnceAndLeavesTheListEmpty) {
    struct Case {
        const char* name;
        LocalService::Fault fault;
        QString why;
    };
    LocalService::Fault cut{LocalService::FaultKind::CutAt};
    // Cuts the reply off after 30 bytes.
    cut.bytes = 30;
    const Case cases[] = {
        {"an error page",
         {LocalService::FaultKind::ServerError},
         "Velbo answered with an error page: 500 Internal Server Error"},
        {"a reply cut off", cut, "The reply from Velbo was cut off, Please check your Connection"},
        {"a dropped connection",
         {LocalService::FaultKind::Drop},
         "We didn't hear back in time, Please check your Connection"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure reported by the checks below.
        SCOPED_TRACE(c.name);
        messages.clear();
        service.setFault(Endpoints::albums, c.fault);
        // The dropped connection waits out the empty-reply wait; a short time-out bounds it.
        Endpoints::setTestTimeout(Endpoints::albums, c.fault.kind == LocalService::FaultKind::Drop ? 1 : 0);
        window->loadAlbums();
        EXPECT_EQ(messages, QStringList{QStringLiteral("Error loading the album list: ") + c.why});
        EXPECT_TRUE(window->userAlbums.isEmpty());
        EXPECT_FALSE(window->Canvas1->isVisible()) << "the account has albums we could not list";
    }
}

// Reloading reuses the existing object for an album that is still listed, so a pointer held before
// the reload still compares equal to currentAlbum.
TEST_F(WindowAlbums, ReloadKeepsTheCurrentAlbumObjectWhileItIsListed) {
    window->loadAlbums();
    window->currentAlbum = window->userAlbums.last();
    const AlbumPtr current = window->currentAlbum;
    window->loadAlbums();
    EXPECT_EQ(window->currentAlbum, current);
    EXPECT_TRUE(window->userAlbums.contains(current));
}

// Two refusals: with no album, deleteAlbum shows a message; with the progress label visible, it
// beeps and shows no message.
TEST_F(WindowAlbums, DeleteRefusesWhileLoadingAndWithoutAnAlbum) {
    window->currentAlbum.reset();
    window->deleteAlbum();
    EXPECT_EQ(messages, QStringList{"Please select an album first"});
    messages.clear();
    // The progress label is shown by hand so deleteAlbum treats a load as under way; it is hidden
    // again afterwards.
    window->LabelProgress->show();
    window->deleteAlbum();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.isEmpty());
    window->LabelProgress->hide();
}

// answer is the fixture's reply to the confirmation question. With false, the question is the only
// message and no delete request is sent.
TEST_F(WindowAlbums, AnsweringNoSendsNothing) {
    service.addSampleAlbum(LocalService::sampleEmail, "Keep me", 1);
    listAndPick(QStringLiteral("Keep me"));
    answer = false;
    window->deleteAlbum();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Are you sure you want to delete the album \"Keep me\" from Velbo?"));
    EXPECT_TRUE(service.requestsTo(Endpoints::deleteAlbum).empty());
}

// A confirmed delete shows the question, then the removal message. The list is then reloaded
// without the album, and the first album is made current and loaded.
TEST_F(WindowAlbums, CompletedDeletionReloadsAndLoadsTheFirstAlbum) {
    const long long doomed = service.addSampleAlbum(LocalService::sampleEmail, "Doomed", 2);
    listAndPick(QStringLiteral("Doomed"));
    window->deleteAlbum();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Album removed from Velbo"));
    ASSERT_FALSE(window->userAlbums.isEmpty());
    for (const AlbumPtr& each : window->userAlbums)
        EXPECT_NE(each->albumid, doomed);
    EXPECT_EQ(window->currentAlbum, window->userAlbums.first());
    EXPECT_TRUE(waitForLoad());
    // The strip ends with one cell per spread of the new current album.
    EXPECT_EQ(window->ImageBrowser1->cells.size(),
              qsizetype(service.spreadsOf(window->currentAlbum->albumid).size()));
}

TEST_F(WindowAlbums, EmptyReplyShowsTheConnectionMessageAndReloads) {
    service.addSampleAlbum(LocalService::sampleEmail, "Unheard", 1);
    const AlbumPtr picked = listAndPick(QStringLiteral("Unheard"));
    service.setFault(Endpoints::deleteAlbum, {LocalService::FaultKind::Silence, 0, 0});
    // Clears earlier requests so the albums count below counts only the reload after the delete.
    service.clearRequests();
    // Only the silent deletion gets the short time-out, not the reload that follows.
    Endpoints::setTestTimeout(Endpoints::deleteAlbum, 1);
    window->deleteAlbum();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("We didn't hear back in time, Please check your Connection"));
    EXPECT_EQ(service.requestsTo(Endpoints::albums).size(), 1u);
    EXPECT_EQ(window->currentAlbum, picked) << "the album is still listed, so it stays current";
}

// A second client deletes the album first, so the window's own delete finds it gone. The window
// still reports the removal and makes the first remaining album current.
TEST_F(WindowAlbums, ReplyNothingForAnAlbumGoneMeanwhileMakesTheFirstAlbumCurrent) {
    const long long gone = service.addSampleAlbum(LocalService::sampleEmail, "Gone", 1);
    listAndPick(QStringLiteral("Gone"));
    // Posts the same delete form fields the window sends: admin id, album id and the date field
    // with the value used throughout these tests.
    FormClient other;
    Form form;
    form.add(QStringLiteral("adminid"), window->userId);
    form.add(QStringLiteral("albumid"), qint64(gone));
    form.add(QStringLiteral("todaysdate"), "velbodel26");
    other.setFormData(form);
    // The service answers "completed" for a delete it carried out.
    ASSERT_EQ(other.post(Endpoints::url(Endpoints::deleteAlbum), testsupport::hangSeconds), "completed");

    window->deleteAlbum();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Album removed from Velbo"));
    ASSERT_FALSE(window->userAlbums.isEmpty());
    EXPECT_EQ(window->currentAlbum, window->userAlbums.first());
    EXPECT_TRUE(waitForLoad());
}

// userId is shifted by 1000 so the service refuses the delete. The real id is restored straight
// after the call.
TEST_F(WindowAlbums, NotAuthorizedChangesNothing) {
    const long long foreign = service.addSampleAlbum(LocalService::sampleEmail, "Foreign", 1);
    const AlbumPtr picked = listAndPick(QStringLiteral("Foreign"));
    const qint64 realUser = window->userId;
    window->userId = realUser + 1000;
    service.clearRequests();
    window->deleteAlbum();
    window->userId = realUser;
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Not authorized"));
    // On refusal the list is not reloaded, the current album is kept, and the service still stores
    // the album.
    EXPECT_TRUE(service.requestsTo(Endpoints::albums).empty());
    EXPECT_EQ(window->currentAlbum, picked);
    bool stillStored = false;
    for (const auto& row : service.albumsOf(LocalService::sampleEmail))
        stillStored = stillStored || row.id == foreign;
    EXPECT_TRUE(stillStored);
}

TEST_F(WindowAlbums, DeletingTheLastAlbumLeavesNoneCurrentAndAnEmptyPage) {
    // Deletes every other album of the sample account through a second client, leaving only the
    // one added below.
    for (const auto& row : service.albumsOf(LocalService::sampleEmail)) {
        if (row.name == "Last one")
            continue;
        FormClient other;
        Form form;
        form.add(QStringLiteral("adminid"), window->userId);
        form.add(QStringLiteral("albumid"), qint64(row.id));
        form.add(QStringLiteral("todaysdate"), "velbodel26");
        other.setFormData(form);
        ASSERT_EQ(other.post(Endpoints::url(Endpoints::deleteAlbum), testsupport::hangSeconds), "completed");
    }
    service.addSampleAlbum(LocalService::sampleEmail, "Last one", 2);
    listAndPick(QStringLiteral("Last one"));
    // Loaded fully so that a current spread and cells exist to be cleared.
    window->loadAlbum();
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(window->ImageBrowser1->cells.size(), 2);

    // Deleting the only album empties the list, clears the current album, current spread and
    // strip, stops loading and shows the placard.
    window->deleteAlbum();
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_FALSE(window->currentAlbum);
    EXPECT_FALSE(window->currentSpread);
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_FALSE(window->Loading());
    EXPECT_TRUE(window->Canvas1->isVisible());
}

// The delete succeeds but the reload that follows gets an error page. The window must still drop
// the deleted album from its own list.
TEST_F(WindowAlbums, CompletedDeletionForgetsTheAlbumWhenTheReloadFails) {
    const long long doomed = service.addSampleAlbum(LocalService::sampleEmail, "Doomed", 2);
    listAndPick(QStringLiteral("Doomed"));
    const qsizetype listedBefore = window->userAlbums.size();
    service.setFault(Endpoints::albums, {LocalService::FaultKind::ServerError, 0, 1});
    service.clearRequests();
    window->deleteAlbum();
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Are you sure you want to delete the album \"Doomed\" from Velbo?"),
                           QStringLiteral("Album removed from Velbo"),
                           QStringLiteral("Error loading the album list: Velbo answered with an error page: "
                                          "500 Internal Server Error")}));
    // Exactly one list request is made, so the failed reload is not retried.
    ASSERT_EQ(service.requestsTo(Endpoints::albums).size(), 1u);
    // The list from before the delete shrinks by exactly one, because the album is removed
    // locally.
    EXPECT_EQ(window->userAlbums.size(), listedBefore - 1);
    for (const AlbumPtr& each : window->userAlbums)
        EXPECT_NE(each->albumid, doomed);
    ASSERT_TRUE(window->currentAlbum);
    EXPECT_NE(window->currentAlbum->albumid, doomed);
    EXPECT_EQ(window->currentAlbum, window->userAlbums.first());
    // After the first remaining album loads, no spread request may name the deleted album.
    EXPECT_TRUE(waitForLoad());
    for (const auto& request : service.requestsTo(Endpoints::spreads))
        EXPECT_NE(request.field("albumid"), std::to_string(doomed)) << "the deleted album was loaded again";
}

// One case of the approval-tick test: the fault on the approve request and what must follow from
// it.
struct TickCase {
    const char* name;
    LocalService::FaultKind fault;
    bool kept;         ///< what the album and the box hold afterwards; the click asked for true
    const char* alert; ///< nullptr: no alert; "" : the page text, which is never empty
    bool timesOut;     ///< no reply comes, so the time-out (shortened) ends the request
};

// Lets gtest print the case's name for each parameterised run.
void PrintTo(const TickCase& c, std::ostream* out) {
    *out << c.name;
}

// Parameterised over TickCase on the WindowAlbums fixture, so each case starts signed in on a
// fresh window.
class WindowApprovalTick : public WindowAlbums, public ::testing::WithParamInterface<TickCase> {};

TEST_P(WindowApprovalTick, ARefusalPutsThePreviousValueBackAndNoReplyKeepsTheClick) {
    const TickCase& c = GetParam();
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Tick", 1);
    const AlbumPtr picked = listAndPick(QStringLiteral("Tick"));
    // The box takes a click once the album's approval has been read.
    window->checkForAlbumApproval(picked);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->approvalKnown(); }));
    // Only a case that waits out its time-out gets a short one; a reply that comes is waited for.
    window->testTimeoutSeconds = c.timesOut ? 1 : testsupport::hangSeconds;
    // The album and the box both start at false, so the click is a change to true.
    picked->approved = false;
    window->QzRadioBox1->setState(false);
    if (c.fault != LocalService::FaultKind::None)
        service.setFault(Endpoints::approveAlbum, {c.fault, 0, 0});

    window->QzRadioBox1->setState(true);
    // The signal is emitted by hand after setState, standing in for a real click.
    emit window->QzRadioBox1->valuedChanged();

    // kept tells whether the click's true survives: an error page puts false back, while a missing
    // reply keeps true.
    EXPECT_EQ(picked->approved, c.kept) << c.name;
    EXPECT_EQ(window->QzRadioBox1->state(), c.kept) << c.name;
    const auto sent = service.requestsTo(Endpoints::approveAlbum);
    ASSERT_EQ(sent.size(), 1u);
    // Exactly one request carrying only albumid and approved=1, in that order.
    EXPECT_EQ(sent[0].form, (std::vector<std::pair<std::string, std::string>>{
                                {"albumid", std::to_string(albumId)}, {"approved", "1"}}));
    if (!c.alert) {
        EXPECT_TRUE(alerts.isEmpty()) << c.name;
    } else {
        ASSERT_EQ(alerts.size(), 1) << c.name;
        // For the error page the alert is the page's own text, so only that it is not blank is
        // checked.
        EXPECT_FALSE(alerts[0].trimmed().isEmpty()) << c.name;
        if (*c.alert) {
            EXPECT_EQ(alerts[0], QString::fromUtf8(c.alert)) << c.name;
        }
    }
}

// Four cases: stored keeps the tick with no alert; an error page undoes it with an alert; silence
// and drop keep it and alert that no reply came.
INSTANTIATE_TEST_SUITE_P(
    Approval, WindowApprovalTick,
    ::testing::Values(TickCase{"stored", LocalService::FaultKind::None, true, nullptr, false},
                      TickCase{"error page", LocalService::FaultKind::ServerError, false, "", false},
                      TickCase{"silence", LocalService::FaultKind::Silence, true,
                               "We didn't hear back in time, Please check your "
                               "Connection",
                               true},
                      // The empty reply is followed by a wait of the time-out.
                      TickCase{"dropped", LocalService::FaultKind::Drop, true,
                               "We didn't hear back in time, Please check your "
                               "Connection",
                               true}));

// An album unknown to the service, approved through its one approved spread. Unticking it sends a
// request that fails, so the retry alert shows and both the album and the box return to true.
TEST_F(WindowAlbums, RefusedApprovalShowsTheRetryMessageAndPutsTheTickBack) {
    const AlbumPtr unknown = std::make_shared<album>();
    unknown->albumid = 987654;
    auto approvedSpread = std::make_shared<spread>();
    approvedSpread->approved = true;
    unknown->spreads = {approvedSpread};
    window->currentAlbum = unknown;
    // Decided from its spreads: approved, and the box takes a click.
    window->checkForAlbumApproval(unknown);
    ASSERT_TRUE(window->QzRadioBox1->state());
    window->QzRadioBox1->setState(false);
    emit window->QzRadioBox1->valuedChanged();
    EXPECT_EQ(alerts, QStringList{"It seems we couldn't post the approval on Velbo, please try again."});
    EXPECT_TRUE(unknown->approved);
    EXPECT_TRUE(window->QzRadioBox1->state());
}

// Three stages on one window: no album, then an album whose spread list failed, then the same
// album once its list arrives.
TEST_F(WindowAlbums, ATickWithoutAnAlbumOrItsSpreadsSendsNothing) {
    // No album current.
    window->currentAlbum.reset();
    window->QzRadioBox1->setState(true);
    emit window->QzRadioBox1->valuedChanged();
    // With no current album the box is set back to false.
    EXPECT_FALSE(window->QzRadioBox1->state());

    // An album whose spread list did not come.
    service.addSampleAlbum(LocalService::sampleEmail, "Unlisted", 1);
    const AlbumPtr picked = listAndPick(QStringLiteral("Unlisted"));
    // The spread list gets an error page, so the album stays without spreads.
    service.setFault(Endpoints::spreads, {LocalService::FaultKind::ServerError, 0, 1});
    window->loadAlbum();
    ASSERT_TRUE(waitForLoad());
    picked->approved = false;
    window->QzRadioBox1->setState(true);
    emit window->QzRadioBox1->valuedChanged();
    EXPECT_FALSE(window->QzRadioBox1->state());
    EXPECT_FALSE(picked->approved);
    // No request and no alert are produced; the box is quietly reset.
    EXPECT_TRUE(service.requestsTo(Endpoints::approveAlbum).empty());
    EXPECT_TRUE(alerts.isEmpty());

    // Listed on the next load, it can be approved.
    window->loadAlbum();
    ASSERT_TRUE(waitForLoad());
    // The load's approval read must not land in the middle of the set.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->SocketGetApproval->lastOutcome() != HTTPCoreSocket::Outcome::None; }));
    window->QzRadioBox1->setState(true);
    emit window->QzRadioBox1->valuedChanged();
    // Now a single approve request goes out and the album takes the tick.
    EXPECT_EQ(service.requestsTo(Endpoints::approveAlbum).size(), 1u);
    EXPECT_TRUE(picked->approved);
}

// Album id 0 is refused before any request: the call returns false and the service sees nothing.
TEST_F(WindowAlbums, ApprovalOfAlbumZeroSendsNothing) {
    EXPECT_FALSE(window->UpdateApprovalOnServerNew(0, true));
    EXPECT_TRUE(service.requestsTo(Endpoints::approveAlbum).empty());
}
} // namespace
