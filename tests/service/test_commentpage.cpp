// The comment thread page: its structure, its stamps, and that service text cannot inject markup.
#include <QLocale>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include "commentpage.h"
#include "textfonts.h"

namespace {
// Leaving the date empty gives a comment with no time, which commentStamp renders as "Just Now".
CommentPtr makeComment(const QString& author, const QString& text, std::optional<QDateTime> date = {}) {
    auto entry = std::make_shared<comment>();
    entry->author = author;
    entry->commentstr = text;
    entry->date = date;
    return entry;
}

// The page background handed to every call; EmptyPageHasTheBackground checks it appears in the
// page as #F2F2F2.
const QColor background(0xF2, 0xF2, 0xF2);
// A fixed now keeps every stamp in these tests the same on whatever day they run.
const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));

TEST(CommentPageNames, MonthsAndWeekdays) {
    const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months run 1 to 12 and weekdays 1 (Mon) to 7 (Sun), the numbering QDate::dayOfWeek uses;
    // anything outside gives an empty string.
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
    // Times within the week use the system locale's short time format, so the expectation is built
    // the same way instead of being written out.
    const auto shortTime = [](const QDateTime& when) {
        return QLocale::system().toString(when.time(), QLocale::ShortFormat);
    };
    // 604800 seconds is 7 × 24 × 3600, exactly one week back.
    const QDateTime weekAgo = now.addSecs(-604800);
    EXPECT_EQ(commentStamp(*makeComment("C", "x", weekAgo), now),
              weekdayAbbreviation(weekAgo.date().dayOfWeek()) + " " + shortTime(weekAgo))
        << "exactly seven days is still the weekday form";
    // Past a week the stamp becomes day, month abbreviation and 24-hour time with no year, even
    // for a time in the previous year.
    EXPECT_EQ(commentStamp(*makeComment("C", "x", QDateTime(QDate(2026, 3, 5), QTime(9, 7))), now),
              "5 Mar 09:07");
    EXPECT_EQ(commentStamp(*makeComment("C", "x", QDateTime(QDate(2025, 12, 25), QTime(18, 30))), now),
              "25 Dec 18:30");
    const QDateTime sunday(QDate(2026, 3, 15), QTime(8, 5));
    EXPECT_EQ(commentStamp(*makeComment("C", "x", sunday), now), "Sun " + shortTime(sunday));
    // A time three days ahead also takes the weekday form, so a future stamp is not treated as
    // old.
    const QDateTime future = now.addDays(3);
    EXPECT_EQ(commentStamp(*makeComment("C", "x", future), now), "Mon " + shortTime(future));
    EXPECT_EQ(commentStamp(*makeComment("C", "x"), now), "Just Now");
}

/// One comment as the text view lays it out: the cells of its one-row table, left to right.
struct LaidOutRow {
    // Parallel lists indexed by column: the cell's plain text, its background, and the text colour
    // at its first character.
    QStringList texts;
    QList<QColor> backgrounds;
    QList<QColor> foregrounds;
};

// Only tables that are direct children of the root frame count as comments; other frames are
// skipped. Each table must have one row, and each cell's text is taken by selecting from its first
// to its last cursor position.
QList<LaidOutRow> laidOutRows(const QString& page) {
    QTextDocument document;
    document.setHtml(page);
    QList<LaidOutRow> rows;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        EXPECT_EQ(table->rows(), 1);
        LaidOutRow row;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(0, column);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            row.texts << cursor.selection().toPlainText();
            row.backgrounds << cell.format().background().color();
            row.foregrounds << cell.firstCursorPosition().charFormat().foreground().color();
        }
        rows << row;
    }
    return rows;
}

TEST(CommentPage, PhotographerOnTheRightClientOnTheLeft) {
    // "P" and "p" both land on the photographer's side, so the author check ignores case, while
    // "C" and an empty author fall on the client's side.
    const QString page = commentPageHtml({makeComment("P", "mine"), makeComment("p", "also mine"),
                                          makeComment("C", "theirs"), makeComment("", "nobody's")},
                                         3, background, now);
    const QList<LaidOutRow> rows = laidOutRows(page);
    ASSERT_EQ(rows.size(), 4) << "one row for each comment, in list order";
    const QColor client(0x66, 0x66, 0x66);
    const QColor photographer(0x99, 0x99, 0x99);
    const QColor bubbleText(0xEA, 0xEA, 0xEA);
    struct Case {
        const char* text;
        bool onTheRight;
    };
    const Case cases[] = {{"mine", true}, {"also mine", true}, {"theirs", false}, {"nobody's", false}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].text);
        const LaidOutRow& row = rows[i];
        ASSERT_EQ(row.texts.size(), 2) << "a bubble and its stamp";
        // The bubble sits in column 1 for the photographer and column 0 for the client; the stamp
        // takes the other column.
        const int bubble = cases[i].onTheRight ? 1 : 0;
        const int stamp = 1 - bubble;
        EXPECT_EQ(row.texts[bubble], cases[i].text);
        EXPECT_EQ(row.texts[stamp], "Just Now") << "the stamp beside its message";
        EXPECT_EQ(row.backgrounds[bubble], cases[i].onTheRight ? photographer : client);
        EXPECT_EQ(row.foregrounds[bubble], bubbleText);
    }
    EXPECT_FALSE(page.contains("No comments for spread")) << "the note is only for an empty list";
}

TEST(CommentPage, ThePageNamesNothingOutsideItself) {
    const QString page = commentPageHtml({makeComment("C", "see http://example.com"), makeComment("P", "ok")},
                                         1, background, now);
    // Each pattern would make the view reach outside the page for a stylesheet, script, image or
    // link; none may appear even when a comment holds an address.
    for (const char* outside : {"@import", "url(", "<link", "<script", "src=", "href="})
        EXPECT_FALSE(page.contains(QLatin1String(outside), Qt::CaseInsensitive)) << outside;
    EXPECT_TRUE(page.contains("see http://example.com")) << "a written address stays text";
}

TEST(CommentPage, LineBreaksOfEveryKindAreKept) {
    // CRLF, lone CR and lone LF endings each become one line break, so the cell reads as four
    // lines.
    const QString page = commentPageHtml({makeComment("C", "one\r\ntwo\rthree\nfour")}, 1, background, now);
    const QList<LaidOutRow> rows = laidOutRows(page);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].texts[0], "one\ntwo\nthree\nfour");
}

TEST(CommentPage, TheEmptyListNoteNamesTheSpread) {
    const auto plain = [](const QString& page) {
        QTextDocument document;
        document.setHtml(page);
        return document.toPlainText().trimmed();
    };
    // The note appears whenever a spread number is given, 0 included; with nullopt the page text
    // is empty.
    EXPECT_EQ(plain(commentPageHtml({}, 3, background, now)), "No comments for spread 3");
    EXPECT_EQ(plain(commentPageHtml({}, 0, background, now)), "No comments for spread 0");
    EXPECT_EQ(plain(commentPageHtml({}, std::nullopt, background, now)), "") << "no album, no note";
}

TEST(CommentPage, ServiceTextIsEscapedAndShowsAsWritten) {
    // The text mixes a script element, formatting tags, an ampersand and an image with an event
    // handler.
    const QString hostile = QStringLiteral("<script>alert(1)</script><b>bold</b> & <img src=x onerror=y>");
    const QString page = commentPageHtml({makeComment("C", hostile)}, 1, background, now);
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("<b>bold"));
    EXPECT_FALSE(page.contains("<img"));
    // Each special character becomes its entity in the page, and the text browser then shows the
    // original string unchanged.
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img"));

    QTextBrowser view;
    view.setHtml(page);
    EXPECT_TRUE(view.toPlainText().contains(hostile)) << "the reader sees the text, not markup";
}

TEST(CommentPage, EveryTextIsSetInPixelsAtTheLayoutsSizes) {
    const QString notice = QStringLiteral("The comments could not be loaded");
    // The optional last argument adds a notice to the thread page; it is checked like the other
    // texts.
    const QString thread = commentPageHtml({makeComment("C", "hello")}, 1, background, now, notice);
    const QString empty = commentPageHtml({}, 3, background, now);
    struct Case {
        const QString& page;
        const char* text;
        int pixels;
    };
    const Case cases[] = {{thread, "The comments could not be loaded", TextFonts::tinyText},
                          {thread, "hello", TextFonts::smallText},
                          {thread, "Just Now", TextFonts::tinyText},
                          {empty, "No comments for spread 3", TextFonts::tinyText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTextDocument document;
        document.setHtml(c.page);
        bool found = false;
        // Walks every fragment of every block; a fragment must equal the text exactly, so a text
        // split across formats is not found and the found check fails.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text() != QLatin1String(c.text))
                    continue;
                found = true;
                const QTextCharFormat format = it.fragment().charFormat();
                // Each matching fragment must carry the pixel size from TextFonts and no point
                // size.
                EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize)) << "set in points";
                EXPECT_EQ(format.font().pixelSize(), c.pixels);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(CommentPage, EmptyPageHasTheBackground) {
    // Covers both the page for no album and the empty list of a given spread; each must carry the
    // background as a style in hex, made from the same value as background.
    for (const QString& page : {emptyCommentPageHtml(background), commentPageHtml({}, 1, background, now)}) {
        QTextBrowser view;
        view.resize(230, 100);
        view.setHtml(page);
        // The view is sized and filled to check the page loads; its text may be empty or hold the
        // note.
        EXPECT_TRUE(view.toPlainText().trimmed().isEmpty() || page.contains("No comments"));
        EXPECT_TRUE(page.contains("background-color:#F2F2F2"));
    }
}
} // namespace
