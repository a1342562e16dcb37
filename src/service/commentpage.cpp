#include "commentpage.h"

#include <QLocale>

#include "app.h"
#include "textutil.h"

namespace {
constexpr qint64 weekSeconds = 604800;
const QString lineEnd = QStringLiteral("\n");

/// The page's style sheet; its lines end with a carriage return, as the view expects.
QString styleSheet() {
    const QStringList lines = {
        QStringLiteral("@import url(https://fonts.googleapis.com/css?family=Open+Sans);"),
        QString(),
        QStringLiteral(".Row"),
        QStringLiteral("{"),
        QStringLiteral("    display: table;"),
        QStringLiteral("    width: 100%; /*Optional*/"),
        QStringLiteral("    table-layout: fixed; /*Optional*/"),
        QStringLiteral("    border-spacing: 3px; /*Optional*/"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".timestamp{"),
        QStringLiteral("  display: table-cell;"),
        QStringLiteral("  vertical-align: middle;"),
        QStringLiteral("  text-align: center;"),
        QStringLiteral("font: 8px Open Sans;"),
        QStringLiteral("font-color: #7F7F7F;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".StyleCommentArea {"),
        QStringLiteral("    font: 10px Open Sans;"),
        QStringLiteral("    letter-spacing: .5px;"),
        QStringLiteral("    padding: 0 5px;"),
        QStringLiteral("    margin-top: 10px;    "),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".bubbledLeft,.bubbledRight {"),
        QStringLiteral("    margin-top: 10px;"),
        QStringLiteral("    padding: 5px 9px;"),
        QStringLiteral("    max-width: 65%;"),
        QStringLiteral("    clear: both;"),
        QStringLiteral("    position: relative;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".bubbledLeft{"),
        QStringLiteral("    display: table-cell;"),
        QStringLiteral("    width: 65%;"),
        QStringLiteral("    margin-right: auto;"),
        QStringLiteral("    -webkit-border-radius: 5px;"),
        QStringLiteral("    -moz-border-radius: 5px;"),
        QStringLiteral("    -o-border-radius: 5px;"),
        QStringLiteral("    -ms-border-radius: 5px;"),
        QStringLiteral("    border-radius: 5px;"),
        QStringLiteral("    background-color: #666666;"),
        QStringLiteral("    color: #eaeaea;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".bubbledRight{"),
        QStringLiteral("    display: table-cell;"),
        QStringLiteral("    width: 65%;"),
        QStringLiteral("    margin-left: auto;"),
        QStringLiteral("    text-align: right;"),
        QStringLiteral("    -webkit-border-radius: 5px;"),
        QStringLiteral("    -moz-border-radius: 5px;"),
        QStringLiteral("    -o-border-radius: 5px;"),
        QStringLiteral("    -ms-border-radius: 5px;"),
        QStringLiteral("    border-radius: 5px;"),
        QStringLiteral("    background-color: #999999;"),
        QStringLiteral("    color: #eaeaea;"),
        QStringLiteral("}"),
        QString(),
    };
    QString sheet;
    for (const QString& line : lines)
        sheet += line + QLatin1Char('\r');
    return sheet;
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
                        const QColor& background, const QDateTime& now) {
    QString page =
        QStringLiteral("<HTML><HEAD ><STYLE>") + styleSheet() + QStringLiteral("</STYLE></HEAD>") + lineEnd;
    page += QStringLiteral("<BODY oncontextmenu='return false' style='margin:0px;background-color:#") +
            App::get6digitHexColor(background) + QStringLiteral("'>") + lineEnd;
    page += QStringLiteral("<div class='StyleCommentArea' >") + lineEnd;
    for (const CommentPtr& entry : comments) {
        if (!entry)
            continue;
        const QString stamp = commentStamp(*entry, now).toHtmlEscaped();
        // The client's line breaks, which HTML would fold into blanks.
        QString text = entry->commentstr.toHtmlEscaped();
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (equalsIgnoreCase(entry->author, QStringLiteral("P"))) {
            appendLines(page, {QStringLiteral("<div class='row'>"), QStringLiteral("<div class='timestamp'>"),
                               stamp, QStringLiteral("</div>"), QStringLiteral("<div class='bubbledRight'>"),
                               text, QStringLiteral("</div>"), QStringLiteral("</div>")});
        } else {
            appendLines(page,
                        {QStringLiteral("<div class='row'>"), QStringLiteral("<div class='bubbledLeft'>"),
                         text, QStringLiteral("</div>"), QStringLiteral("<div class='timestamp'>"), stamp,
                         QStringLiteral("</div>"), QStringLiteral("</div>")});
        }
    }
    if (comments.isEmpty() && spreadNumber) {
        page += QStringLiteral("<p style='font-size:8pt; letter-spacing: normal;color:#888; text-align: "
                               "center;'>No comments for spread ") +
                QString::number(*spreadNumber) + QStringLiteral("</p>");
    }
    page += QStringLiteral("</div></BODY></HTML>");
    return page;
}

QString emptyCommentPageHtml(const QColor& background) {
    return QStringLiteral("<HTML><HEAD ><STYLE></STYLE></HEAD>") + lineEnd +
           QStringLiteral("<BODY style='margin:0px;background-color:#") + App::get6digitHexColor(background) +
           QStringLiteral("'>") + lineEnd + QStringLiteral("</BODY></HTML>");
}

QString withCommentPageNotice(const QString& page, const QString& notice) {
    const QString line = QStringLiteral("<p style='font-size:8pt; color:#b00; text-align: center;'>") +
                         notice.toHtmlEscaped() + QStringLiteral("</p>");
    // Right after the body's opening tag, so that it leads the thread whatever follows.
    const qsizetype body = page.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype bodyEnd = body < 0 ? -1 : page.indexOf(QLatin1Char('>'), body);
    if (bodyEnd < 0)
        return line + page;
    QString result = page;
    result.insert(bodyEnd + 1, line);
    return result;
}
