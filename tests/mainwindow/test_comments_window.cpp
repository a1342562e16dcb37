// Comments on the main window: selection, the comment page, posting, and the comment poll.
#include <QTest>
#include <QTextBrowser>

#include "endpoints.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "test_spreads_fixture.h"

namespace {
const QString noConnection = QStringLiteral("We didn't hear back in time, Please check your Connection");

class CommentWindow : public SpreadWindowTest {
protected:
    QString pageText() const { return window->HTMLViewer1->toPlainText(); }
    void clickCell(int index) {
        window->ImageBrowser1->ClearSelection();
        window->ImageBrowser1->cells[index]->selected = true;
        window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[index], index);
    }
};

TEST_F(CommentWindow, SelectingACellShowsItsThreadAndTheApproval) {
    const AlbumPtr shown = showAlbum(3);
    shown->approved = true;
    service.addCommentTo(shown->spreads[0]->id, "C", "Brighter <please> & thanks");
    service.addCommentTo(shown->spreads[0]->id, "P", "Will do");

    clickCell(0);
    EXPECT_EQ(window->currentSpread, shown->spreads[0]);
    ASSERT_EQ(shown->spreads[0]->comments.size(), 2);
    EXPECT_TRUE(pageText().contains("Brighter <please> & thanks"));
    EXPECT_TRUE(pageText().contains("Will do"));
    EXPECT_TRUE(window->QzRadioBox1->state());

    clickCell(2);
    EXPECT_TRUE(pageText().contains("No comments for spread 3"));

    // Fresh now: selecting again does not ask the service.
    const size_t fetches = service.requestsTo(Endpoints::comments).size();
    clickCell(0);
    EXPECT_EQ(service.requestsTo(Endpoints::comments).size(), fetches);
}

TEST_F(CommentWindow, CommentsAreFetchedWithTheSpreadsOwnAlbum) {
    const AlbumPtr first = showAlbum(1);
    const SpreadPtr earlier = first->spreads[0];
    showAlbum(1);
    ASSERT_NE(window->currentAlbum->albumid, first->albumid);
    service.addCommentTo(earlier->id, "C", "from the first album");
    const QList<CommentPtr> thread = window->loadCommentsTake2(earlier, false);
    EXPECT_EQ(lastField(Endpoints::comments, "albumid"), std::to_string(first->albumid));
    ASSERT_EQ(thread.size(), 1);
    EXPECT_EQ(thread[0]->commentstr, "from the first album");
}

TEST_F(CommentWindow, AFailedFetchKeepsCommentsFetchedBefore) {
    const AlbumPtr shown = showAlbum(2);
    service.addCommentTo(shown->spreads[0]->id, "C", "kept");
    clickCell(0);
    ASSERT_EQ(shown->spreads[0]->comments.size(), 1);

    service.setFault(Endpoints::comments, {LocalService::FaultKind::ServerError});
    shown->spreads[0]->commentAGE -= 600;
    clickCell(0);
    ASSERT_EQ(shown->spreads[0]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[0]->comments[0]->commentstr, "kept");
    EXPECT_TRUE(pageText().contains("kept"));

    clickCell(1);
    ASSERT_EQ(shown->spreads[1]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[1]->comments[0]->commentstr, "Error loading comments");
    EXPECT_TRUE(pageText().contains("Error loading comments"));
}

TEST_F(CommentWindow, PostingAddsTheCommentAndEmptiesTheField) {
    const AlbumPtr shown = showAlbum(2);
    clickCell(1);
    window->TextFieldComment->setText(QStringLiteral("  Fixed & sent = done"));
    window->addComment();
    const auto stored = service.commentsOf(shown->spreads[1]->id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "  Fixed & sent = done");
    EXPECT_EQ(stored[0].author, "P");
    EXPECT_EQ(window->TextFieldComment->text(), "");
    ASSERT_EQ(shown->spreads[1]->comments.size(), 1);
    EXPECT_TRUE(pageText().contains("Fixed & sent = done"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommentWindow, APostThatFailsKeepsTheTextAndSaysWhy) {
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
        QString text;
        QString message; ///< empty: the service's page itself
    };
    const Case cases[] = {
        {"bare prefix", LocalService::FaultKind::None, QStringLiteral("x"),
         QStringLiteral("It seems we couldn't post the comment on Velbo, please try again.")},
        {"silence", LocalService::FaultKind::Silence, QStringLiteral("hello"), noConnection},
        {"server error", LocalService::FaultKind::ServerError, QStringLiteral("hello"), QString()},
    };
    const AlbumPtr shown = showAlbum(1);
    clickCell(0);
    for (const Case& c : cases) {
        messages.clear();
        service.clearFaults();
        if (c.fault != LocalService::FaultKind::None)
            service.setFault(Endpoints::insertComment, {c.fault, 0});
        // A silence lasts for good, so the short time-out is sure to end it.
        window->testTimeoutSeconds =
            c.fault == LocalService::FaultKind::Silence ? 1 : testsupport::hangSeconds;
        // The script answers the bare prefix for a spread outside the album.
        const qint64 id = shown->spreads[0]->id;
        if (c.fault == LocalService::FaultKind::None)
            shown->spreads[0]->id = id + 1000;
        window->TextFieldComment->setText(c.text);
        window->addComment();
        shown->spreads[0]->id = id;
        ASSERT_EQ(messages.size(), 1) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_FALSE(messages[0].isEmpty()) << c.name;
        } else {
            EXPECT_EQ(messages[0], c.message) << c.name;
        }
        EXPECT_EQ(window->TextFieldComment->text(), c.text) << c.name;
    }
}

TEST_F(CommentWindow, PostingWhenSignedOutOnlyWarns) {
    showAlbum(1);
    clickCell(0);
    window->isLoggedInUser = false;
    window->TextFieldComment->setText(QStringLiteral("hi"));
    window->addComment();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Sorry you'll need to login before you can comment...")});
    EXPECT_TRUE(service.requestsTo(Endpoints::insertComment).empty());
}

TEST_F(CommentWindow, ReturnAndTheSendButtonPostOnlyWithTextAndASpread) {
    const AlbumPtr shown = showAlbum(1);
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    EXPECT_EQ(beeps, 1) << "no spread";
    clickCell(0);
    QTest::keyClick(window->TextFieldComment, Qt::Key_Return);
    EXPECT_EQ(beeps, 2) << "empty field";
    EXPECT_TRUE(service.requestsTo(Endpoints::insertComment).empty());

    QTest::keyClicks(window->TextFieldComment, QStringLiteral("by key"));
    QTest::keyClick(window->TextFieldComment, Qt::Key_Return);
    window->TextFieldComment->setText(QStringLiteral("by button"));
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    const auto stored = service.commentsOf(shown->spreads[0]->id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text, "by key");
    EXPECT_EQ(stored[1].text, "by button");
    EXPECT_EQ(beeps, 2);
}

TEST_F(CommentWindow, ThePollRefreshesChangedThreadsOnly) {
    EXPECT_EQ(window->TimerCheckForComments.mode(), Timer::Mode::Multiple);
    EXPECT_EQ(window->TimerCheckForComments.period(), 120000);

    const AlbumPtr shown = showAlbum(3);
    clickCell(0);
    window->ImageBrowser1->drawBuffer();
    for (const SpreadPtr& entry : shown->spreads)
        window->loadCommentsTake2(entry, false);
    ASSERT_EQ(window->ImageBrowser1->cellsToDraw.size(), 3) << "the whole album is in view";

    service.addCommentTo(shown->spreads[0]->id, "C", "new on the current one");
    service.addCommentTo(shown->spreads[2]->id, "C", "new on a visible one");
    for (const SpreadPtr& entry : shown->spreads)
        entry->commentAGE -= 600;

    window->isLoggedInUser = false;
    service.clearRequests();
    window->TimerCheckForComments_Action();
    EXPECT_TRUE(service.requests().empty()) << "nobody signed in";

    window->isLoggedInUser = true;
    window->QzProgressBar1->show();
    window->TimerCheckForComments_Action();
    EXPECT_TRUE(service.requests().empty()) << "an album is loading";
    window->QzProgressBar1->hide();

    window->TimerCheckForComments_Action();
    EXPECT_EQ(shown->spreads[0]->comments.size(), 1);
    EXPECT_TRUE(pageText().contains("new on the current one"));
    EXPECT_EQ(shown->spreads[1]->comments.size(), 0);
    ASSERT_EQ(shown->spreads[2]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[2]->comments[0]->commentstr, "new on a visible one");
}
} // namespace
