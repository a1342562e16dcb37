// Comments on the main window: selection, the comment page, posting, and the comment poll.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "endpoints.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "test_spreads_fixture.h"

namespace {
// The exact message expected when a post gets no reply in time, through silence or a dropped
// connection.
const QString noConnection = QStringLiteral("We didn't hear back in time, Please check your Connection");

// Comment tests on top of the spread fixture, with the pane's text and a cell-click helper.
class CommentWindow : public SpreadWindowTest {
protected:
    // The pane's plain text, so tests match the words and not the HTML around them.
    QString pageText() const { return window->HTMLViewer1->toPlainText(); }
    // Clears the selection, marks the cell selected and fires the selection handler the way a
    // click would; index is the cell's position in cells.
    void clickCell(int index) {
        window->ImageBrowser1->ClearSelection();
        window->ImageBrowser1->cells[index]->selected = true;
        window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[index], index);
    }
};

TEST_F(CommentWindow, SelectingACellShowsItsThreadAndTheApproval) {
    const AlbumPtr shown = showAlbum(3);
    // The approval read is waited for first, so the approval is known; approved is then set
    // locally, and selecting a cell must show it.
    window->checkForAlbumApproval(shown);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->approvalKnown(); }));
    shown->approved = true;
    // The < and & must show literally, so the pane has to escape them rather than treat them as
    // markup.
    service.addCommentTo(shown->spreads[0]->id, "C", "Brighter <please> & thanks");
    service.addCommentTo(shown->spreads[0]->id, "P", "Will do");

    clickCell(0);
    EXPECT_EQ(window->currentSpread, shown->spreads[0]);
    ASSERT_EQ(shown->spreads[0]->comments.size(), 2);
    EXPECT_TRUE(pageText().contains("Brighter <please> & thanks"));
    EXPECT_TRUE(pageText().contains("Will do"));
    EXPECT_TRUE(window->QzRadioBox1->state());

    clickCell(2);
    // Cells count from 0 while the page counts spreads from 1: cell 2 is "spread 3".
    EXPECT_TRUE(pageText().contains("No comments for spread 3"));

    // Fresh now: selecting again does not ask the service.
    const size_t fetches = service.requestsTo(Endpoints::comments).size();
    clickCell(0);
    EXPECT_EQ(service.requestsTo(Endpoints::comments).size(), fetches);
}

TEST_F(CommentWindow, CommentsAreFetchedWithTheSpreadsOwnAlbum) {
    const AlbumPtr first = showAlbum(1);
    const SpreadPtr earlier = first->spreads[0];
    // A second album becomes current; the earlier spread still belongs to the first.
    showAlbum(1);
    ASSERT_NE(window->currentAlbum->albumid, first->albumid);
    service.addCommentTo(earlier->id, "C", "from the first album");
    // The fetch uses the spread's own album id, even though another album is current.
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
    // Pushing the age back by 600 makes the thread stale, so the next click fetches it again.
    shown->spreads[0]->commentAGE -= 600;
    clickCell(0);
    // The failed fetch leaves the one comment fetched before.
    ASSERT_EQ(shown->spreads[0]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[0]->comments[0]->commentstr, "kept");
    EXPECT_TRUE(pageText().contains("kept"));

    // A spread never fetched: the pane says the fetch failed, and the spread holds no comment.
    clickCell(1);
    EXPECT_TRUE(shown->spreads[1]->comments.isEmpty());
    EXPECT_TRUE(pageText().contains("Error loading comments"));
    EXPECT_FALSE(pageText().contains("No comments for spread"));

    // Once a fetch succeeds the notice goes.
    service.clearFaults();
    clickCell(1);
    EXPECT_FALSE(pageText().contains("Error loading comments"));
    EXPECT_TRUE(pageText().contains("No comments for spread 2"));
}

TEST_F(CommentWindow, PostingAddsTheCommentAndEmptiesTheField) {
    const AlbumPtr shown = showAlbum(2);
    clickCell(1);
    // Leading spaces, & and = must reach the service unchanged: the stored text equals the field's
    // text.
    window->TextFieldComment->setText(QStringLiteral("  Fixed & sent = done"));
    window->addComment();
    const auto stored = service.commentsOf(shown->spreads[1]->id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "  Fixed & sent = done");
    // Comments posted from this window are stored with the author "P".
    EXPECT_EQ(stored[0].author, "P");
    EXPECT_EQ(window->TextFieldComment->text(), "");
    ASSERT_EQ(shown->spreads[1]->comments.size(), 1);
    EXPECT_TRUE(pageText().contains("Fixed & sent = done"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommentWindow, APostThatFailsKeepsTheTextAndSaysWhy) {
    // One failed-post case: its label, the fault, the text typed, and the message expected.
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
        QString text;
        QString message; ///< empty: the service's page itself
    };
    // Four cases; the bare prefix uses no fault but a spread id outside the album.
    const Case cases[] = {
        {"bare prefix", LocalService::FaultKind::None, QStringLiteral("x"),
         QStringLiteral("It seems we couldn't post the comment on Velbo, please try again.")},
        {"silence", LocalService::FaultKind::Silence, QStringLiteral("hello"), noConnection},
        {"dropped", LocalService::FaultKind::Drop, QStringLiteral("hello"), noConnection},
        {"server error", LocalService::FaultKind::ServerError, QStringLiteral("hello"), QString()},
    };
    const AlbumPtr shown = showAlbum(1);
    clickCell(0);
    for (const Case& c : cases) {
        messages.clear();
        // Faults are cleared each round, so one case's fault never carries into the next.
        service.clearFaults();
        if (c.fault != LocalService::FaultKind::None)
            service.setFault(Endpoints::insertComment, {c.fault, 0});
        // A silence lasts for good, so the short time-out is sure to end it; an empty reply is
        // waited out for as long.
        const bool noReply =
            c.fault == LocalService::FaultKind::Silence || c.fault == LocalService::FaultKind::Drop;
        // The short limit applies only where no reply comes; the others get 0.
        Endpoints::setTestTimeout(Endpoints::insertComment, noReply ? 1 : 0);
        // The script answers the bare prefix for a spread outside the album.
        const qint64 id = shown->spreads[0]->id;
        if (c.fault == LocalService::FaultKind::None)
            shown->spreads[0]->id = id + 1000;
        window->TextFieldComment->setText(c.text);
        window->addComment();
        // The real id is restored right after the post, so the next cases use it.
        shown->spreads[0]->id = id;
        // Each failure shows exactly one message.
        ASSERT_EQ(messages.size(), 1) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_FALSE(messages[0].isEmpty()) << c.name;
        } else {
            EXPECT_EQ(messages[0], c.message) << c.name;
        }
        // A failed post keeps the text and leaves both the field and the send button usable.
        EXPECT_EQ(window->TextFieldComment->text(), c.text) << c.name;
        EXPECT_FALSE(window->TextFieldComment->isReadOnly()) << c.name << ": the field takes text again";
        EXPECT_TRUE(window->QzButton2->isEnabled()) << c.name;
    }
}

// A post answered by anything but the script's reply (none in time, a page, a reply cut off) may
// have been stored all the same. Sent again, the thread is read first: the comment counts as sent
// when a new "P" comment of that text is there, and is posted again otherwise, even when an older
// comment of the same text is in the thread.
TEST_F(CommentWindow, SendingACommentOfUnknownOutcomeAgainPostsItOnlyWhenTheServiceHasNotGotIt) {
    // The messages expected for an error page, a sign-in page and a cut-off reply.
    const QString errorPage = QStringLiteral("Velbo answered with an error page: 500 Internal Server Error");
    const QString signInPage = QStringLiteral("Velbo answered with an error page: Guest Wi-Fi & Sign-in");
    const QString cutOff = QStringLiteral("The reply from Velbo was cut off, Please check your Connection");
    using Kind = LocalService::FaultKind;
    // Each case: label, fault, whether an older comment of the same text was posted, whether the
    // first post was stored, and the message.
    const struct {
        const char* name;
        Kind fault;
        bool olderSameText; ///< the same words went out once before, and arrived
        bool stored;        ///< the service stored the first post
        QString message;
    } cases[] = {
        {"stored, reply lost", Kind::ActThenSilence, false, true, noConnection},
        {"stored, reply lost, older same text", Kind::ActThenSilence, true, true, noConnection},
        {"never arrived", Kind::Silence, false, false, noConnection},
        {"never arrived, older same text", Kind::Silence, true, false, noConnection},
        {"stored, answered with an error page", Kind::ActThenError, false, true, errorPage},
        {"stored, answered with an error page, older same text", Kind::ActThenError, true, true, errorPage},
        {"stored, reply cut off", Kind::CutBody, false, true, cutOff},
        {"not stored, an error page", Kind::ServerError, false, false, errorPage},
        {"not stored, a network's sign-in page", Kind::SignInPage, true, false, signInPage},
    };
    const AlbumPtr shown = showAlbum(1);
    clickCell(0);
    const qint64 spreadId = shown->spreads[0]->id;
    for (const auto& c : cases) {
        // Adds the case's label to every failure reported inside this loop.
        SCOPED_TRACE(c.name);
        // Each case its own words, so that only an older comment of its own counts as the same.
        const QString text = QStringLiteral("Lighter, please: ") + QString::fromLatin1(c.name);
        // The older comment is posted without a fault, and the emptied field shows that it went
        // through.
        if (c.olderSameText) {
            window->TextFieldComment->setText(text);
            QTest::mouseClick(window->QzButton2, Qt::LeftButton);
            ASSERT_EQ(window->TextFieldComment->text(), "");
        }
        // Counted before the faulty post, so "stored once" means exactly one comment more.
        const std::size_t storedBefore = service.commentsOf(spreadId).size();
        messages.clear();
        service.clearRequests();
        // Only a silent post's time-out is short; the silence would outlast any other.
        const bool silent = c.fault == Kind::ActThenSilence || c.fault == Kind::Silence;
        service.setFault(Endpoints::insertComment, {c.fault, 0, 1});
        Endpoints::setTestTimeout(Endpoints::insertComment, silent ? 1 : 0);
        window->TextFieldComment->setText(text);
        QTest::mouseClick(window->QzButton2, Qt::LeftButton);
        // Reset right after the click, so the resend below uses the ordinary limit.
        Endpoints::setTestTimeout(Endpoints::insertComment, 0);
        // The faulty post shows exactly the case's message and keeps the text in the field.
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(window->TextFieldComment->text(), text);

        // A time-out runs on the program's clock: the service may not even have the post yet.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Waits until one post reached the service and, for stored cases, until its comment is
            // there.
            return service.requestsTo(Endpoints::insertComment).size() == 1 &&
                   (!c.stored || service.commentsOf(spreadId).size() == storedBefore + 1);
        }));
        messages.clear();
        // The resend: the thread is read first, and a second post goes out only when the first was
        // not stored.
        QTest::mouseClick(window->QzButton2, Qt::LeftButton);

        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        // One post for a stored case, two when the first never got stored.
        EXPECT_EQ(service.requestsTo(Endpoints::insertComment).size(), c.stored ? 1u : 2u);
        const auto stored = service.commentsOf(spreadId);
        EXPECT_EQ(stored.size(), storedBefore + 1) << "stored once";
        EXPECT_EQ(stored.back().text, text.toStdString());
        EXPECT_EQ(window->TextFieldComment->text(), "");
        EXPECT_EQ(shown->spreads[0]->comments.size(), qsizetype(stored.size()));
        // The text shows twice when an older comment of it was posted, once otherwise.
        EXPECT_EQ(pageText().count(text), c.olderSameText ? 2 : 1);
        // Cleared after each case, so the next starts without a fault.
        service.clearFaults();
    }
}

TEST_F(CommentWindow, WhileAPostWaitsThePaneSaysItIsSending) {
    const AlbumPtr shown = showAlbum(1);
    clickCell(0);
    const QString title = window->Label2->text();
    // Hold keeps the post waiting at the service until release.
    service.setFault(Endpoints::insertComment, {LocalService::FaultKind::Hold, 0, 0});
    bool buttonDisabled = false;
    bool fieldReadOnly = false;
    QString captionWhileWaiting;
    // Runs once the post is held, while the click is still waiting: it records the pane's state,
    // then clears the fault and releases the post.
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::insertComment) == 1; },
        [&] {
            buttonDisabled = !window->QzButton2->isEnabled();
            fieldReadOnly = window->TextFieldComment->isReadOnly();
            captionWhileWaiting = window->Label2->text();
            service.clearFaults();
            service.release();
        });
    window->TextFieldComment->setText(QStringLiteral("slow"));
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    EXPECT_TRUE(buttonDisabled);
    EXPECT_TRUE(fieldReadOnly);
    // The caption while waiting is "Sending" followed by the ellipsis character U+2026.
    EXPECT_EQ(captionWhileWaiting, QStringLiteral("Sending\u2026"));
    // After the post the caption returns to its old text, and the button and field work again.
    EXPECT_EQ(window->Label2->text(), title);
    EXPECT_TRUE(window->QzButton2->isEnabled());
    EXPECT_FALSE(window->TextFieldComment->isReadOnly());
    EXPECT_EQ(service.commentsOf(shown->spreads[0]->id).size(), 1u);
}

TEST_F(CommentWindow, APostRepaintsTheStripSoTheBadgeShowsAtOnce) {
    const AlbumPtr shown = showAlbum(2);
    clickCell(1);
    ASSERT_TRUE(window->ImageBrowser1->isVisible());
    // Everything pending is painted first; then only the post may ask for a paint.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Counts Paint events that reach the strip; returning false lets each paint go through.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    window->ImageBrowser1->installEventFilter(&counter);
    window->TextFieldComment->setText(QStringLiteral("badge"));
    window->addComment();
    ASSERT_EQ(shown->spreads[1]->comments.size(), 1);
    // The paint may arrive later through the event queue, so it is waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return counter.paints > 0; }));
    window->ImageBrowser1->removeEventFilter(&counter);
}

TEST_F(CommentWindow, WhileASpreadsThreadLoadsThePaneNeverShowsAnothers) {
    const AlbumPtr shown = showAlbum(3);
    service.addCommentTo(shown->spreads[0]->id, "C", "alpha only");
    clickCell(0);
    ASSERT_TRUE(pageText().contains("alpha only"));

    // The next fetch of comments is held until released below.
    service.setFault(Endpoints::comments, {LocalService::FaultKind::Hold, 0, 1});
    QString pageWhileWaiting;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::comments) == 1; },
        [&] {
            // The page is read while the fetch for cell 1 is still held.
            pageWhileWaiting = pageText();
            service.release();
        });
    clickCell(1);
    // While spread 2's thread loads, spread 1's thread must not be on the page.
    EXPECT_FALSE(pageWhileWaiting.contains("alpha only"));
    EXPECT_TRUE(pageText().contains("No comments for spread 2"));

    // A failed fetch shows the failure, not the thread shown before.
    clickCell(0);
    ASSERT_TRUE(pageText().contains("alpha only"));
    service.setFault(Endpoints::comments, {LocalService::FaultKind::ServerError});
    clickCell(2);
    EXPECT_FALSE(pageText().contains("alpha only"));
    EXPECT_TRUE(pageText().contains("Error loading comments"));
}

TEST_F(CommentWindow, LineBreaksShowAndThePageFetchesNothing) {
    const AlbumPtr shown = showAlbum(1);
    // Both \n and \r\n become line breaks; the expected text has \n only.
    service.addCommentTo(shown->spreads[0]->id, "C", "first line\nsecond line\r\nthird line");
    clickCell(0);
    EXPECT_TRUE(pageText().contains("first line\nsecond line\nthird line")) << pageText().toStdString();

    QTemporaryDir folder;
    // A real PNG on disk, so a lookup could find it if the pane resolved local files.
    const QString picture = folder.filePath(QStringLiteral("local.png"));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    QTextDocument* page = window->HTMLViewer1->document();
    // The pane's document resolves neither an image nor a stylesheet from a local file URL.
    EXPECT_FALSE(page->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
    EXPECT_FALSE(page->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(picture)).isValid());
    // Links in the pane neither navigate nor open externally.
    EXPECT_FALSE(window->HTMLViewer1->openLinks());
    EXPECT_FALSE(window->HTMLViewer1->openExternalLinks());
}

TEST_F(CommentWindow, PostingWhenSignedOutOnlyWarns) {
    showAlbum(1);
    clickCell(0);
    // Signed out locally, with the rest of the state left as it was.
    window->isLoggedInUser = false;
    window->TextFieldComment->setText(QStringLiteral("hi"));
    window->addComment();
    // One beep and the sign-in message, and no post is sent.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Sorry you'll need to login before you can comment...")});
    EXPECT_TRUE(service.requestsTo(Endpoints::insertComment).empty());
}

TEST_F(CommentWindow, ReturnAndTheSendButtonPostOnlyWithTextAndASpread) {
    const AlbumPtr shown = showAlbum(1);
    // No spread selected yet: the button only beeps.
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    EXPECT_EQ(beeps, 1) << "no spread";
    clickCell(0);
    // Return with an empty field beeps as well.
    QTest::keyClick(window->TextFieldComment, Qt::Key_Return);
    EXPECT_EQ(beeps, 2) << "empty field";
    EXPECT_TRUE(service.requestsTo(Endpoints::insertComment).empty());

    // Return posts typed text, the button posts too, and the service keeps them in that order.
    QTest::keyClicks(window->TextFieldComment, QStringLiteral("by key"));
    QTest::keyClick(window->TextFieldComment, Qt::Key_Return);
    window->TextFieldComment->setText(QStringLiteral("by button"));
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    const auto stored = service.commentsOf(shown->spreads[0]->id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text, "by key");
    EXPECT_EQ(stored[1].text, "by button");
    // Neither post adds a beep.
    EXPECT_EQ(beeps, 2);
}

TEST_F(CommentWindow, ThePollRefreshesChangedThreadsOnly) {
    // The poll repeats, with a period of 120000.
    EXPECT_EQ(window->TimerCheckForComments.mode(), Timer::Mode::Multiple);
    EXPECT_EQ(window->TimerCheckForComments.period(), 120000);

    const AlbumPtr shown = showAlbum(3);
    clickCell(0);
    // Drawing fills cellsToDraw, the cells the poll looks at besides the current spread.
    window->ImageBrowser1->drawBuffer();
    // Each thread is fetched once, so all start fresh before being aged.
    for (const SpreadPtr& entry : shown->spreads)
        window->loadCommentsTake2(entry, false);
    ASSERT_EQ(window->ImageBrowser1->cellsToDraw.size(), 3) << "the whole album is in view";

    service.addCommentTo(shown->spreads[0]->id, "C", "new on the current one");
    service.addCommentTo(shown->spreads[2]->id, "C", "new on a visible one");
    // All threads are aged by 600, so each counts as stale.
    for (const SpreadPtr& entry : shown->spreads)
        entry->commentAGE -= 600;

    // Signed out, the poll sends nothing.
    window->isLoggedInUser = false;
    service.clearRequests();
    window->TimerCheckForComments_Action();
    EXPECT_TRUE(service.requests().empty()) << "nobody signed in";

    window->isLoggedInUser = true;
    // While the progress bar shows, an album counts as loading and the poll sends nothing.
    window->QzProgressBar1->show();
    window->TimerCheckForComments_Action();
    EXPECT_TRUE(service.requests().empty()) << "an album is loading";
    window->QzProgressBar1->hide();

    // The current spread and the visible spread take their new comments; spread 1 has nothing new
    // on the service and stays empty.
    window->TimerCheckForComments_Action();
    EXPECT_EQ(shown->spreads[0]->comments.size(), 1);
    EXPECT_TRUE(pageText().contains("new on the current one"));
    EXPECT_EQ(shown->spreads[1]->comments.size(), 0);
    ASSERT_EQ(shown->spreads[2]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[2]->comments[0]->commentstr, "new on a visible one");
}

TEST_F(CommentWindow, ThePollComparesIdsAndKeepsFetchedListsOnFailure) {
    const AlbumPtr shown = showAlbum(2);
    clickCell(0);
    window->ImageBrowser1->drawBuffer();
    for (const SpreadPtr& entry : shown->spreads)
        entry->comments = window->loadCommentsTake2(entry, false);

    // As many comments as held, but another one: the current and the visible spread both take it.
    const qint64 replacing = service.addCommentTo(shown->spreads[0]->id, "C", "the new one");
    service.addCommentTo(shown->spreads[1]->id, "C", "the other new one");
    for (const SpreadPtr& entry : shown->spreads) {
        // Each list is swapped for one comment whose id 99999 the service does not hold: the count
        // matches, so only comparing ids shows the change.
        auto gone = std::make_shared<comment>();
        gone->id = 99999;
        gone->commentstr = QStringLiteral("since deleted");
        entry->comments = {gone};
        entry->commentAGE -= 600;
    }
    // Both threads are replaced by the service's lists, and the deleted comment leaves the page.
    window->TimerCheckForComments_Action();
    ASSERT_EQ(shown->spreads[0]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[0]->comments[0]->id, replacing);
    EXPECT_TRUE(pageText().contains("the new one"));
    EXPECT_FALSE(pageText().contains("since deleted"));
    ASSERT_EQ(shown->spreads[1]->comments.size(), 1);
    EXPECT_EQ(shown->spreads[1]->comments[0]->commentstr, "the other new one");

    // A failing service leaves the lists fetched before.
    service.setFault(Endpoints::comments, {LocalService::FaultKind::ServerError});
    for (const SpreadPtr& entry : shown->spreads)
        entry->commentAGE -= 600;
    window->TimerCheckForComments_Action();
    EXPECT_EQ(shown->spreads[0]->comments[0]->commentstr, "the new one");
    EXPECT_EQ(shown->spreads[1]->comments[0]->commentstr, "the other new one");
    // The pane keeps the thread and says, outside it, that the fetch failed.
    EXPECT_TRUE(pageText().contains("the new one"));
    EXPECT_TRUE(pageText().contains("Error loading comments"));
}
} // namespace
