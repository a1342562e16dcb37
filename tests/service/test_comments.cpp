// Comment fetches and posts: reply rules, the cache rule, and the requests against the local service.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "comments.h"
#include "endpoints.h"
#include "test_spreads_fixture.h"

namespace {
// Joins the fields with the divider and closes the record with the end marker, the form
// parseCommentsReply reads.
QString record(const QStringList& fields) {
    return fields.join(QStringLiteral("<<divider>>")) + QStringLiteral("<<endcomment>>");
}

// The no-comments phrase matches in any case and is a successful fetch with an empty list, unlike
// a failed one.
TEST(CommentsReply, NoCommentsFoundInAnyCaseIsAnEmptyList) {
    for (const char* reply : {"No Comments Found", "no comments found", "NO COMMENTS FOUND"}) {
        const CommentFetch fetched = parseCommentsReply(QString::fromUtf8(reply));
        ASSERT_TRUE(fetched) << reply;
        EXPECT_TRUE(fetched->isEmpty()) << reply;
    }
}

// Without the end marker or the whole no-comments phrase, a reply is a failed fetch: empty text,
// an error page and a shortened phrase all give nullopt.
TEST(CommentsReply, AReplyWithoutTheMarkerIsAFailedFetch) {
    for (const char* reply : {"", "<html><body>500 Internal Server Error</body></html>", "No Comments"})
        EXPECT_FALSE(parseCommentsReply(QString::fromUtf8(reply))) << reply;
}

// A lone end marker is a well-formed reply with no records, so the fetch succeeds with an empty
// list.
TEST(CommentsReply, TheMarkerAloneIsAnEmptyList) {
    const CommentFetch fetched = parseCommentsReply(QStringLiteral("<<endcomment>>"));
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->isEmpty());
}

TEST(CommentsReply, RecordsOfFourFieldsBecomeCommentsInReplyOrder) {
    // Of five records only those with exactly four fields survive: the three-field and five-field
    // ones are dropped, leaving three comments.
    const QString reply = record({"7", "2026-03-05 09:07:00", "C", "Lovely"}) +
                          record({"8", "2026-03-05 09:08:00", "P"}) +                  // three fields
                          record({"9", "2026-03-05 09:09:00", "C", "extra", "five"}) + // five fields
                          record({"12abc", "not a date", "p", "a <b>bold</b> & \r\nsecond line"}) +
                          record({"-3.7", "", "C", "the last one"});
    const CommentFetch fetched = parseCommentsReply(reply);
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->size(), 3);

    const comment& first = *fetched->at(0);
    EXPECT_EQ(first.id, 7);
    ASSERT_TRUE(first.date);
    EXPECT_EQ(*first.date, QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    EXPECT_EQ(first.author, "C");
    EXPECT_EQ(first.commentstr, "Lovely");

    const comment& second = *fetched->at(1);
    // The id is read from the leading digits, so "12abc" gives 12.
    EXPECT_EQ(second.id, 12);
    // An unreadable date leaves the date empty rather than failing the record.
    EXPECT_FALSE(second.date);
    EXPECT_EQ(second.author, "p");
    EXPECT_EQ(second.commentstr, "a <b>bold</b> & \r\nsecond line") << "stored exactly as received";

    const comment& third = *fetched->at(2);
    // "-3.7" keeps its sign and drops the fraction, giving -3; its empty date field also leaves no
    // date.
    EXPECT_EQ(third.id, -3);
    EXPECT_FALSE(third.date);
    EXPECT_EQ(third.commentstr, "the last one");

    // A last record without its marker was cut short: the list as a whole failed.
    EXPECT_FALSE(parseCommentsReply(reply + QStringLiteral("13<<divider>><<divider>>C<<divider>>cut")));
}

TEST(CommentPostReply, RepliesMapToResults) {
    struct Case {
        const char* reply;
        CommentPostReply::Kind kind;
        qint64 id;
    };
    // The prefix matches in any case and the number after it becomes the id. A prefix with nothing
    // after it is BarePrefix with id 0, empty text is Empty, and anything else, even the start of
    // the prefix, is Other.
    const Case cases[] = {
        {"CommentId=47", CommentPostReply::Kind::Posted, 47},
        {"commentid=12", CommentPostReply::Kind::Posted, 12},
        {"CommentId=", CommentPostReply::Kind::BarePrefix, 0},
        {"", CommentPostReply::Kind::Empty, 0},
        {"Error: spread not found", CommentPostReply::Kind::Other, 0},
        {"Comment", CommentPostReply::Kind::Other, 0},
    };
    for (const Case& c : cases) {
        const CommentPostReply parsed = parseCommentPostReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(parsed.kind, c.kind) << c.reply;
        EXPECT_EQ(parsed.commentId, c.id) << c.reply;
        // Every kind keeps the raw reply text so a caller can show what the service said.
        EXPECT_EQ(parsed.reply, QString::fromUtf8(c.reply));
    }
}

/// The cache rule with a fetch that counts its calls and answers what the test says. The rule
/// judges freshness at one moment, taken once, so a slow machine cannot age a spread meanwhile.
class CommentCache : public ::testing::Test {
protected:
    // Counts each call and returns whatever answer holds, so a test sets answer before load to
    // script the fetch result.
    CommentFetch fetch() {
        ++fetches;
        return answer;
    }
    // Passes the fixture's single now, so freshness is judged against the same instant the test
    // used to set commentAGE.
    QList<CommentPtr> load(bool force) {
        return cachedComments(
            s, force, [this] { return fetch(); }, now);
    }
    static QList<CommentPtr> listOf(const QString& text) {
        auto entry = std::make_shared<comment>();
        entry->author = QStringLiteral("C");
        entry->commentstr = text;
        return {entry};
    }

    // Taken once when the fixture is built; every age in the tests is an offset from it.
    const double now = dateClockSeconds();
    spread s;
    CommentFetch answer = listOf(QStringLiteral("from the service"));
    int fetches = 0;
};

TEST_F(CommentCache, AFreshSpreadKeepsItsListWithoutARequest) {
    s.comments = listOf(QStringLiteral("held"));
    // Thirty seconds old counts as fresh, so the held list comes back without a fetch.
    s.commentAGE = now - 30;
    const double age = s.commentAGE;
    const QList<CommentPtr> result = load(false);
    EXPECT_EQ(fetches, 0);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0], s.comments[0]) << "the held comment objects themselves";
    EXPECT_EQ(s.commentAGE, age);
}

TEST_F(CommentCache, StaleNeverFetchedOrForcedSpreadsAreFetched) {
    // Ages of 60 and 600 seconds are stale, 0 marks a spread never fetched and -1 one whose fetch
    // failed; each triggers one fetch. With the 30-second case above, the freshness limit lies
    // between 30 and 60 seconds.
    for (double age : {now - 60, now - 600, 0.0, -1.0}) {
        s.commentAGE = age;
        // Reset each round so the check counts only this load's call.
        fetches = 0;
        const QList<CommentPtr> result = load(false);
        EXPECT_EQ(fetches, 1) << age;
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0]->commentstr, "from the service");
        // After a recognised reply the age is at least now, so a load soon after would not fetch.
        EXPECT_GE(s.commentAGE, now) << "a recognised reply makes the spread fresh";
    }
    s.commentAGE = now - 1;
    fetches = 0;
    // force skips the freshness check: a spread one second old is fetched again.
    load(true);
    EXPECT_EQ(fetches, 1) << "force fetches a fresh spread";
}

TEST_F(CommentCache, AFailedFetchIsNoCommentButAMarkUntilAFetchSucceeds) {
    // nullopt is the failed fetch.
    answer = std::nullopt;
    EXPECT_TRUE(load(false).isEmpty()) << "a spread never fetched holds nothing";
    EXPECT_TRUE(s.commentFetchFailed);
    // A failed fetch sets the age to -1, which counts as stale, so the next load fetches again.
    EXPECT_EQ(s.commentAGE, -1);
    load(false);
    EXPECT_EQ(fetches, 2) << "the next call fetches again";
    // An empty list is a successful reply, so it clears the failure mark.
    answer = QList<CommentPtr>();
    load(false);
    EXPECT_FALSE(s.commentFetchFailed);
}

TEST_F(CommentCache, AFailedFetchKeepsTheCommentsOfASpreadFetchedBefore) {
    answer = std::nullopt;
    // The spread already holds comments from an earlier fetch.
    s.comments = listOf(QStringLiteral("held"));
    s.commentAGE = now - 90;
    const double age = s.commentAGE;
    const QList<CommentPtr> stale = load(false);
    ASSERT_EQ(stale.size(), 1);
    EXPECT_EQ(stale[0]->commentstr, "held");
    // The failed fetch returns the held list and leaves both the list and its age untouched.
    EXPECT_EQ(s.commentAGE, age);

    s.commentAGE = now - 5;
    // Even a forced fetch that fails keeps the held comments.
    const QList<CommentPtr> forced = load(true);
    ASSERT_EQ(forced.size(), 1);
    EXPECT_EQ(forced[0]->commentstr, "held");
}

class CommentRequests : public SpreadServiceTest {};

TEST_F(CommentRequests, FetchSendsAlbumAndSpreadAndReadsTheStoredThread) {
    // Adds an album with two spreads; spreadIds lists their ids in order.
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    service.addCommentTo(ids[0], "C", "Can we swap these & <crop>?");
    service.addCommentTo(ids[0], "P", "Sure");

    const CommentFetch fetched = requestComments(client, albumId, ids[0], kNoTimeout);
    // The spread's id, not its position, is sent as the spreadnumber field.
    EXPECT_EQ(lastFormTo(Endpoints::comments),
              (Fields{{"albumid", std::to_string(albumId)}, {"spreadnumber", std::to_string(ids[0])}}));
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->size(), 2);
    EXPECT_EQ(fetched->at(0)->author, "C");
    // Text with an ampersand and angle brackets comes back from the service unchanged.
    EXPECT_EQ(fetched->at(0)->commentstr, "Can we swap these & <crop>?");
    EXPECT_TRUE(fetched->at(0)->date);
    EXPECT_EQ(fetched->at(1)->author, "P");

    // The second spread has no comments, which arrives as a successful empty list rather than a
    // failure.
    const CommentFetch none = requestComments(client, albumId, ids[1], kNoTimeout);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(CommentRequests, FaultsAreFailedFetches) {
    const long long albumId = addAlbum(1);
    const qint64 spreadId = spreadIds(albumId)[0];
    service.setFault(Endpoints::comments, {LocalService::FaultKind::ServerError});
    // With the service answering with an error, the fetch is nullopt.
    EXPECT_FALSE(requestComments(client, albumId, spreadId, kNoTimeout));

    service.setFault(Endpoints::comments, {LocalService::FaultKind::Silence});
    QElapsedTimer clock;
    clock.start();
    // A silent service with a 1-second timeout also ends as a failed fetch.
    EXPECT_FALSE(requestComments(client, albumId, spreadId, 1));
    EXPECT_GE(secondsSince(clock), 1.9) << "the timeout, then the empty-reply wait";
}

TEST_F(CommentRequests, AFetchItsOwnerClosesEndsWithoutTheEmptyReplyWait) {
    // Picking another album closes the fetch; a wait for the abandoned reply would hold up the pick.
    const long long albumId = addAlbum(1);
    const qint64 spreadId = spreadIds(albumId)[0];
    service.setFault(Endpoints::comments, {LocalService::FaultKind::Hold, 0, 0});
    QObject context;
    // Closes the client as soon as the service holds the request, as happens when another album is
    // picked.
    testsupport::whenReady(
        &context, [&] { return service.held(Endpoints::comments) == 1; }, [&] { client.close(); });
    const quint64 waitsBefore = emptyReplyWaitsStarted();
    EXPECT_FALSE(requestComments(client, albumId, spreadId, testsupport::hangSeconds));
    // An unchanged counter shows the closed fetch returned without starting an empty-reply wait.
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore);
    // Releases the held request so the service is not left holding it.
    service.release(Endpoints::comments);
}

TEST_F(CommentRequests, PostSendsTheTextAsTypedAndTheServiceStoresIt) {
    const long long albumId = addAlbum(1);
    const qint64 spreadId = spreadIds(albumId)[0];
    // Leading spaces, form-special characters and non-ASCII letters must all reach the service as
    // typed.
    const QString text = QStringLiteral("   a&b=c+d 100% ünï");
    const CommentPostReply reply = requestInsertComment(client, albumId, spreadId, text, kNoTimeout);
    // The post sends the author as "P" next to the album, the spread id and the text.
    EXPECT_EQ(lastFormTo(Endpoints::insertComment), (Fields{{"albumid", std::to_string(albumId)},
                                                            {"spreadnumber", std::to_string(spreadId)},
                                                            {"author", "P"},
                                                            {"commentstr", text.toStdString()}}));
    ASSERT_EQ(reply.kind, CommentPostReply::Kind::Posted);
    const auto stored = service.commentsOf(spreadId);
    ASSERT_EQ(stored.size(), 1u);
    // The id in the reply is the one the service stored for the new comment.
    EXPECT_EQ(reply.commentId, stored[0].id);
    EXPECT_EQ(stored[0].author, "P");
    EXPECT_EQ(QString::fromStdString(stored[0].text), text);
}

TEST_F(CommentRequests, PostFailuresKeepWhatTheServiceSaid) {
    const long long albumId = addAlbum(1);
    const qint64 spreadId = spreadIds(albumId)[0];
    // An album id 1000 past the new one is unknown to the service, which answers with the prefix
    // alone, giving BarePrefix.
    EXPECT_EQ(requestInsertComment(client, albumId + 1000, spreadId, QStringLiteral("x"), kNoTimeout).kind,
              CommentPostReply::Kind::BarePrefix);

    service.setFault(Endpoints::insertComment, {LocalService::FaultKind::ServerError});
    const CommentPostReply page =
        requestInsertComment(client, albumId, spreadId, QStringLiteral("x"), kNoTimeout);
    EXPECT_EQ(page.kind, CommentPostReply::Kind::Other);
    // The error page is kept as the reply text.
    EXPECT_FALSE(page.reply.isEmpty());

    service.setFault(Endpoints::insertComment, {LocalService::FaultKind::Silence});
    // Silence past the 1-second timeout leaves an empty reply, which is Empty.
    EXPECT_EQ(requestInsertComment(client, albumId, spreadId, QStringLiteral("x"), 1).kind,
              CommentPostReply::Kind::Empty);
    // None of the three failed posts stored a comment.
    EXPECT_TRUE(service.commentsOf(spreadId).empty());
}
} // namespace
