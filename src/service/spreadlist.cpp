/*
 * Reads the spread-list script's text into spread records. parseSpreadList splits the reply with
 * parseRecords, builds a spread from each five-field record through spreadFromRecord, and counts
 * malformed records in unreadable. requestSpreadList posts the album id and fills problem only
 * when no records were found at all. Numbers are read leniently from the start of each field.
 */
#include "spreadlist.h"

#include <algorithm>

#include <QRegularExpression>

#include "endpoints.h"
#include "formclient.h"
#include "textutil.h"

namespace {
constexpr int spreadFieldCount = 5;

/// The number at the start of text with its fraction; 0 when the text starts with no number.
double leadingDecimal(const QString& text) {
    // The pattern is built once. " 3.5x" gives 3.5, ".5" gives 0.5, "7." gives 7, and "abc" gives
    // 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

/// An id the service gives a spread: a whole number above 0, nothing else around it but blanks.
bool isSpreadId(const QString& field) {
    bool ok = false;
    const QString text = field.trimmed();
    const qint64 id = text.toLongLong(&ok);
    // The digit test refuses anything but digits, such as a sign, that the number parse alone
    // would let through. "12" passes; "0" and "-3" fail.
    return ok && id > 0 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

SpreadPtr spreadFromRecord(const QStringList& fields, qint64 albumId) {
    auto result = std::make_shared<spread>();
    // The id is read even when isSpreadId failed, so such a spread is still listed, with whatever
    // leading number its field holds.
    result->id = leadingNumber(fields[0]);
    // Only the exact text "1" means approved; " 1" or "01" count as not approved.
    result->approved = fields[1] == QLatin1String("1");
    result->order = leadingDecimal(fields[2]);
    result->width = leadingNumber(fields[3]);
    result->height = leadingNumber(fields[4]);
    result->albumid = albumId;
    return result;
}
} // namespace

SpreadListReply parseSpreadList(const QString& reply, qint64 albumId) {
    SpreadListReply result;
    // The whole reply must match, in any letter case. Text around it makes the reply go to the
    // record parser.
    if (equalsIgnoreCase(reply, QStringLiteral("No spreads found"))) {
        result.kind = SpreadListReply::Kind::NoSpreads;
        return result;
    }
    qsizetype otherFieldCount = 0;
    const auto records =
        parseRecords(reply, QStringLiteral("<<endder>>"), spreadFieldCount, &otherFieldCount);
    // No record marker leaves the default Error kind and an empty list.
    if (!records)
        return result;
    result.kind = SpreadListReply::Kind::Spreads;
    // parseRecords reports how many records had another field count. They start the unreadable
    // count, and bad ids add to it below.
    result.unreadable = otherFieldCount;
    result.spreads.reserve(records->size());
    for (const QStringList& fields : *records) {
        if (!isSpreadId(fields[0]))
            ++result.unreadable;
        result.spreads.append(spreadFromRecord(fields, albumId));
    }
    return result;
}

SpreadListReply requestSpreadList(FormClient& client, qint64 albumId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    const ScriptReply answer =
        postScript(client, form, Endpoints::spreads, timeoutSeconds, ReplyWaitMode::EventLoop);
    SpreadListReply result = parseSpreadList(answer.text, albumId);
    // Spreads and NoSpreads leave problem empty.
    if (result.kind == SpreadListReply::Kind::Error)
        result.problem = unrecognisedReplyText(answer);
    return result;
}
