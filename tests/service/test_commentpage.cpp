// The comment thread page: its structure, its stamps, and that service text cannot inject markup.
#include <QLocale>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "commentpage.h"

namespace {
CommentPtr makeComment(const QString& author, const QString& text, std::optional<QDateTime> date = {}) {
    auto entry = std::make_shared<comment>();
    entry->author = author;
    entry->commentstr = text;
    entry->date = date;
    return entry;
}

const QColor background(0xF2, 0xF2, 0xF2);
const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));

TEST(CommentPageNames, MonthsAndWeekdays) {
    const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(monthAbbreviation(m), months[m - 1]);
    const QStringList days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(weekdayAbbreviation(d), days[d - 1]);
    for (int outside : {0, -1, 13})
        EXPECT_EQ(monthAbbreviation(outside), "") << outside;
    for (int outside : {0, -1, 8})
        EXPECT_EQ(weekdayAbbreviation(outside), "") << outside;
}

TEST(CommentStamp, ByAge) {
    const auto shortTime = [](const QDateTime& when) {
        return QLocale::system().toString(when.time(), QLocale::ShortFormat);
    };
    const QDateTime weekAgo = now.addSecs(-604800);
    EXPECT_EQ(commentStamp(*makeComment("C", "x", weekAgo), now),
              weekdayAbbreviation(weekAgo.date().dayOfWeek()) + " " + shortTime(weekAgo))
        << "exactly seven days is still the weekday form";
    EXPECT_EQ(commentStamp(*makeComment("C", "x", QDateTime(QDate(2026, 3, 5), QTime(9, 7))), now),
              "5 Mar 09:07");
    EXPECT_EQ(commentStamp(*makeComment("C", "x", QDateTime(QDate(2025, 12, 25), QTime(18, 30))), now),
              "25 Dec 18:30");
    const QDateTime sunday(QDate(2026, 3, 15), QTime(8, 5));
    EXPECT_EQ(commentStamp(*makeComment("C", "x", sunday), now), "Sun " + shortTime(sunday));
    const QDateTime future = now.addDays(3);
    EXPECT_EQ(commentStamp(*makeComment("C", "x", future), now), "Mon " + shortTime(future));
    EXPECT_EQ(commentStamp(*makeComment("C", "x"), now), "Just Now");
}

TEST(CommentPage, PhotographerOnTheRightClientOnTheLeft) {
    const QString page = commentPageHtml({makeComment("P", "mine"), makeComment("p", "also mine"),
                                          makeComment("C", "theirs"), makeComment("", "nobody's")},
                                         3, background, now);
    EXPECT_TRUE(page.startsWith("<HTML><HEAD ><STYLE>@import url(https://"));
    EXPECT_TRUE(page.contains("/css?family=Open+Sans);\r\r.Row\r{\r    display: table;\r"));
    EXPECT_TRUE(
        page.contains("}\r\r</STYLE></HEAD>\n<BODY oncontextmenu='return false' "
                      "style='margin:0px;background-color:#F2F2F2'>\n<div class='StyleCommentArea' >\n"));
    EXPECT_TRUE(page.contains("<div class='row'>\n<div class='timestamp'>\nJust Now\n</div>\n"
                              "<div class='bubbledRight'>\nmine\n</div>\n</div>\n"));
    EXPECT_TRUE(page.contains("<div class='bubbledRight'>\nalso mine\n"));
    EXPECT_TRUE(page.contains("<div class='row'>\n<div class='bubbledLeft'>\ntheirs\n</div>\n"
                              "<div class='timestamp'>\nJust Now\n</div>\n</div>\n"));
    EXPECT_TRUE(page.contains("<div class='bubbledLeft'>\nnobody's\n"));
    EXPECT_LT(page.indexOf("mine"), page.indexOf("theirs")) << "list order";
    EXPECT_FALSE(page.contains("No comments for spread")) << "the note is only for an empty list";
    EXPECT_TRUE(page.endsWith("</div>\n</div></BODY></HTML>"));
}

TEST(CommentPage, TheEmptyListNoteNamesTheSpread) {
    EXPECT_TRUE(
        commentPageHtml({}, 3, background, now)
            .endsWith(
                "<div class='StyleCommentArea' >\n<p style='font-size:8pt; letter-spacing: "
                "normal;color:#888; text-align: center;'>No comments for spread 3</p></div></BODY></HTML>"));
    EXPECT_TRUE(commentPageHtml({}, 0, background, now).contains("No comments for spread 0</p>"));
    EXPECT_TRUE(commentPageHtml({}, std::nullopt, background, now)
                    .endsWith("<div class='StyleCommentArea' >\n</div></BODY></HTML>"))
        << "no album, no note";
}

TEST(CommentPage, ServiceTextIsEscapedAndShowsAsWritten) {
    const QString hostile = QStringLiteral("<script>alert(1)</script><b>bold</b> & <img src=x onerror=y>");
    const QString page = commentPageHtml({makeComment("C", hostile)}, 1, background, now);
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("<b>bold"));
    EXPECT_FALSE(page.contains("<img"));
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img"));

    QTextBrowser view;
    view.setHtml(page);
    EXPECT_TRUE(view.toPlainText().contains(hostile)) << "the reader sees the text, not markup";
}

TEST(CommentPage, EmptyPageHasTheBackground) {
    EXPECT_EQ(emptyCommentPageHtml(background),
              "<HTML><HEAD ><STYLE></STYLE></HEAD>\n<BODY "
              "style='margin:0px;background-color:#F2F2F2'>\n</BODY></HTML>");
}
} // namespace
