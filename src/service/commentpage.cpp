/*
 * Renders an album spread's comment thread as one HTML page for the comment pane, and formats each
 * comment's time stamp. commentPageHtml opens the body with the pane's font and background and
 * adds an optional escaped notice. It then adds one table per comment, built by commentRow from a
 * bubble cell and a stamp cell, and an empty list with a spread number gets a closing note
 * instead. commentStamp picks between a weekday form and a day-month form by comparing the
 * comment's date with the now passed in, so callers control the reference time.
 */
#include "commentpage.h"

#include <QLocale>

#include "app.h"
#include "textfonts.h"
#include "textutil.h"

namespace {
// Seven days of 86400 seconds; a comment exactly this old still gets the weekday form.
constexpr qint64 weekSeconds = 604800;
const QString lineEnd = QStringLiteral("\n");

// The page is laid out by the pane's light text view, which knows tables but not CSS table cells,
// floats or web fonts: each comment is a one-row table of a bubble cell and a stamp cell. Nothing
// on the page names anything outside it.
const QString clientBubble = QStringLiteral("#666666");
const QString photographerBubble = QStringLiteral("#999999");
const QString bubbleText = QStringLiteral("#eaeaea");
const QString stampText = QStringLiteral("#7f7f7f");
constexpr int bubbleShare = 65;
constexpr int commentPixels = TextFonts::smallText;
constexpr int stampPixels = TextFonts::tinyText;

QString bodyStyle(const QColor& background) {
    return QStringLiteral("margin:0px; font-family:'%1'; font-size:%2px; background-color:#%3")
        .arg(TextFonts::family)
        .arg(commentPixels)
        .arg(App::get6digitHexColor(background));
}

QString bubbleCell(const QString& colour, const QString& align, const QString& text) {
    // .arg(bubbleShare) fills %1, then the three-string arg fills %2 to %4; the text is appended
    // afterwards so that a "%1" inside a comment is never substituted.
    return QStringLiteral("<td width='%1%' bgcolor='%2' align='%3' valign='middle' "
                          "style='color:%4; padding:5px 9px;'>")
               .arg(bubbleShare)
               .arg(colour, align, bubbleText) +
           text + QStringLiteral("</td>");
}

QString stampCell(const QString& stamp) {
    return QStringLiteral("<td align='center' valign='middle' style='color:%1; font-size:%2px;'>")
               .arg(stampText)
               .arg(stampPixels) +
           stamp + QStringLiteral("</td>");
}

/// One comment: the client's bubble on the left with its stamp to the right of it, the
/// photographer's on the right with its stamp to the left.
QStringList commentRow(bool fromPhotographer, const QString& text, const QString& stamp) {
    // Cell order sets the side: with the stamp cell first, the bubble lands on the right.
    const QString row = fromPhotographer
                            ? stampCell(stamp) + bubbleCell(photographerBubble, QStringLiteral("right"), text)
                            : bubbleCell(clientBubble, QStringLiteral("left"), text) + stampCell(stamp);
    return {QStringLiteral("<table width='100%' cellspacing='3' cellpadding='0' style='margin-top:7px;'>"),
            QStringLiteral("<tr>") + row + QStringLiteral("</tr>"), QStringLiteral("</table>")};
}

void appendLines(QString& page, const QStringList& lines) {
    for (const QString& line : lines)
        page += line + lineEnd;
}
} // namespace

QString monthAbbreviation(int month) {
    static const QStringList names = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                      QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                      QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // Example: 3 gives "Mar"; 0 or 13 give an empty string rather than reading outside the list.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString weekdayAbbreviation(int weekday) {
    static const QStringList names = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                      QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                      QStringLiteral("Sun")};
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : QString();
}

QString commentStamp(const comment& entry, const QDateTime& now) {
    if (!entry.date || !entry.date->isValid())
        return QStringLiteral("Just Now");
    const QDateTime& when = *entry.date;
    // age is positive for past dates; a date in the future gives a negative age and so the weekday
    // form. Example: 691200 seconds (8 days) exceeds the limit and gives "3 Mar 14:05".
    const qint64 age = when.secsTo(now);
    if (age > weekSeconds) {
        return QString::number(when.date().day()) + QLatin1Char(' ') +
               monthAbbreviation(when.date().month()) + QLatin1Char(' ') +
               when.toString(QStringLiteral("HH:mm"));
    }
    return weekdayAbbreviation(when.date().dayOfWeek()) + QLatin1Char(' ') +
           QLocale::system().toString(when.time(), QLocale::ShortFormat);
}

QString commentPageHtml(const QList<CommentPtr>& comments, std::optional<int> spreadNumber,
                        const QColor& background, const QDateTime& now, const QString& notice) {
    QString page =
        QStringLiteral("<HTML><BODY style=\"") + bodyStyle(background) + QStringLiteral("\">") + lineEnd;
    // It leads the thread, outside every bubble.
    if (!notice.isEmpty())
        page += QStringLiteral("<p style='font-size:%1px; color:#b00; text-align: center;'>")
                    .arg(TextFonts::tinyText) +
                notice.toHtmlEscaped() + QStringLiteral("</p>");
    for (const CommentPtr& entry : comments) {
        // A null entry is skipped without output, but it still makes the list non-empty, so the
        // empty-spread note is not shown.
        if (!entry)
            continue;
        const QString stamp = commentStamp(*entry, now).toHtmlEscaped();
        // The client's line breaks, which HTML would fold into blanks.
        QString text = entry->commentstr.toHtmlEscaped();
        // Escaping runs first so the inserted <br> tags survive, and "\r\n" is replaced before a
        // lone "\r" or "\n" so a Windows line break becomes one <br>, not two.
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        // Author "P", in either case, marks the photographer; every other author is shown as the
        // client.
        appendLines(page, commentRow(equalsIgnoreCase(entry->author, QStringLiteral("P")), text, stamp));
    }
    if (comments.isEmpty() && spreadNumber) {
        page += QStringLiteral("<p align='center' style='font-size:%1px; color:#888888;'>No comments for "
                               "spread %2</p>")
                    .arg(TextFonts::tinyText)
                    .arg(*spreadNumber);
    }
    page += QStringLiteral("</BODY></HTML>");
    return page;
}

QString emptyCommentPageHtml(const QColor& background) {
    // The now argument is never read here because no comment is passed.
    return commentPageHtml({}, std::nullopt, background, QDateTime());
}
