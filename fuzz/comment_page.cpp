// The comment page, from a get-comments reply: no text from the service may bring markup into it.
#include <QColor>
#include <QDateTime>
#include <QRegularExpression>

#include "commentpage.h"
#include "comments.h"
#include "fuzzsupport.h"

namespace {

/// The page's own markup, which the service's texts cannot add to: the same comments with empty texts
/// and no dates give the page its tags and nothing else.
QList<CommentPtr> withoutTexts(const QList<CommentPtr>& comments) {
    QList<CommentPtr> blank;
    for (const CommentPtr& entry : comments) {
        auto copy = std::make_shared<comment>(*entry);
        copy->commentstr.clear();
        copy->date.reset();
        blank.append(std::move(copy));
    }
    return blank;
}

// A line break in a text is the one mark it may bring: it is shown as a break.
qsizetype tagCount(QString page) {
    page.remove(QStringLiteral("<br>"));
    return page.count(QLatin1Char('<')) + page.count(QLatin1Char('>'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromUtf8(fuzzsupport::bytesOf(data, size));
    const CommentFetch comments = parseCommentsReply(reply);
    if (!comments)
        return 0;
    const QDateTime now(QDate(2024, 5, 30), QTime(12, 0), Qt::UTC);
    const QColor background(0xF2, 0xF2, 0xF2);
    const std::optional<int> spreadNumber = 3;
    const QString page = commentPageHtml(*comments, spreadNumber, background, now);
    FUZZ_CHECK(!page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    FUZZ_CHECK(tagCount(page) ==
               tagCount(commentPageHtml(withoutTexts(*comments), spreadNumber, background, now)));
    // What a text may still carry is its own characters, escaped, so it reads as written.
    for (const CommentPtr& entry : *comments)
        for (const QString& line : entry->commentstr.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            FUZZ_CHECK(page.contains(line.toHtmlEscaped()));
    return 0;
}
