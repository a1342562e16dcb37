// The comment scripts: a spread's thread and a new comment, kept to the spread's own album.
#include <string>
#include <vector>

#include <QDateTime>

#include <gtest/gtest.h>

#include "servicefixture.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// The lookup form names both the album and the spread; the service answers only when the spread
// belongs to that album.
Fields commentQuery(long long album, long long spread) {
    return {{"albumid", std::to_string(album)}, {"spreadnumber", std::to_string(spread)}};
}

// The author defaults to "P", the same author as the sample's second stored comment.
Fields newComment(long long album, long long spread, const std::string& text,
                  const std::string& author = "P") {
    return {{"albumid", std::to_string(album)},
            {"spreadnumber", std::to_string(spread)},
            {"author", author},
            {"commentstr", text}};
}

TEST_F(ServiceTest, CommentsComeAsFourFieldRecordsInTheirOrder) {
    const auto smith = sampleAlbum("Smith Wedding");
    // In the sample, the third spread of this album holds three comments, enough to check their
    // order.
    const long long spread = m_service.spreadsOf(smith.id).at(2).id;
    const auto stored = m_service.commentsOf(spread);
    ASSERT_EQ(stored.size(), 3u);
    std::string expected;
    for (const auto& c : stored) {
        EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(c.date), "yyyy-MM-dd HH:mm:ss").isValid());
        // Records are concatenated in stored order with no separator between them. Each is id,
        // date, author and text joined by "<<divider>>" and closed by "<<endcomment>>".
        expected += std::to_string(c.id) + "<<divider>>" + c.date + "<<divider>>" + c.author + "<<divider>>" +
                    c.text + "<<endcomment>>";
    }
    EXPECT_EQ(stored[0].author, "Emma");
    EXPECT_EQ(stored[1].author, "P");
    EXPECT_EQ(postForm(commentsPath, commentQuery(smith.id, spread)), expected);
}

TEST_F(ServiceTest, NoCommentsForASpreadWithoutOrOutsideTheAlbum) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto jones = sampleAlbum("Jones Engagement");
    const auto spreads = m_service.spreadsOf(smith.id);
    ASSERT_FALSE(m_service.commentsOf(spreads.at(0).id).empty());
    const struct {
        const char* name;
        Fields fields;
    } cases[] = {
        {"spread without comments", commentQuery(smith.id, spreads.at(1).id)},
        // Asked with another album's id, a spread's thread stays private.
        {"wrong album", commentQuery(jones.id, spreads.at(0).id)},
        {"unknown spread", commentQuery(smith.id, 99999)},
        {"no fields", {}},
    };
    // Every case, the empty form included, gets the same plain answer rather than an error.
    for (const auto& c : cases)
        EXPECT_EQ(postForm(commentsPath, c.fields), "No Comments Found") << c.name;
}

TEST_F(ServiceTest, PostedCommentIsStoredExactlyAndListedLast) {
    const auto smith = sampleAlbum("Smith Wedding");
    const long long spread = m_service.spreadsOf(smith.id).at(0).id;
    // Surrounding blanks, &, =, +, ;, %, markup, CR LF and non-ASCII letters all have to survive
    // form encoding and storage exactly.
    const std::string text = "  A & B = C + D; 100% <b>sure</b>\r\nÉté  ";
    // The stamp is to the second, so the post's own span is taken to whole seconds.
    QDateTime before = QDateTime::currentDateTime();
    // Drops the milliseconds, so 10:15:07.600 becomes 10:15:07 and a stamp of 10:15:07 still
    // counts as no earlier than before.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    const std::string reply = postForm(insertCommentPath, newComment(smith.id, spread, text));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(reply.rfind("CommentId=", 0), 0u) << reply;
    // "CommentId=" is 10 characters; the new comment's id follows it.
    const long long id = std::stoll(reply.substr(10));

    const auto comments = m_service.commentsOf(spread);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments.back().id, id);
    EXPECT_EQ(comments.back().author, "P");
    EXPECT_EQ(comments.back().text, text);
    const QDateTime date =
        QDateTime::fromString(QString::fromStdString(comments.back().date), "yyyy-MM-dd HH:mm:ss");
    EXPECT_GE(date, before) << "stamped when it was posted";
    EXPECT_LE(date, after);

    const std::string list = postForm(commentsPath, commentQuery(smith.id, spread));
    const std::string last = std::to_string(id) + "<<divider>>" + comments.back().date +
                             "<<divider>>P<<divider>>" + text + "<<endcomment>>";
    // The new comment must be the last record of the thread, its text byte for byte.
    EXPECT_EQ(list.substr(list.size() - last.size()), last);
}

TEST_F(ServiceTest, CommentPostRefusalsAnswerTheBarePrefix) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto jones = sampleAlbum("Jones Engagement");
    const long long spread = m_service.spreadsOf(smith.id).at(5).id;
    const struct {
        const char* name;
        Fields fields;
    } cases[] = {
        {"empty text", newComment(smith.id, spread, "")},
        {"no author", newComment(smith.id, spread, "hello", "")},
        {"wrong album", newComment(jones.id, spread, "hello")},
        {"unknown spread", newComment(smith.id, 99999, "hello")},
        {"garbled ids", {{"albumid", "1x"}, {"spreadnumber", "y"}, {"author", "P"}, {"commentstr", "hello"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postForm(insertCommentPath, c.fields), "CommentId=") << c.name;
    // The sixth spread had no comments in the sample, so any stored refusal would show here.
    EXPECT_TRUE(m_service.commentsOf(spread).empty());
    // Blanks are a comment like any other.
    EXPECT_NE(postForm(insertCommentPath, newComment(smith.id, spread, "   ")), "CommentId=");
}

TEST_F(ServiceTest, AddCommentToForTests) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Fresh", 1, 300, 100);
    const long long spread = m_service.spreadsOf(album).at(0).id;
    const long long id = m_service.addCommentTo(spread, "Client", "Hi");
    EXPECT_GT(id, 0);
    // addCommentTo answers -1 when the spread does not exist.
    EXPECT_EQ(m_service.addCommentTo(99999, "Client", "Hi"), -1);
    // The thread starts with the new comment's id followed by "<<divider>>", the 11 extra
    // characters.
    EXPECT_EQ(postForm(commentsPath, commentQuery(album, spread)).substr(0, std::to_string(id).size() + 11),
              std::to_string(id) + "<<divider>>");
}
} // namespace
