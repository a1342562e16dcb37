/*
 * Builds the service forms for album requests, posts them through the given FormClient, and turns
 * each script's text reply into a reply struct with a kind. Each request function pairs with a
 * parse function that works on text alone, so replies can be read without a network. List replies
 * go through parseRecords with the "<<endder>>" marker, and status replies are matched whole and
 * case-blind. When the parsed kind signals a failure, the request function adds a problem text
 * built from the full ScriptReply, which the parse step never sees.
 */
#include "albums.h"

#include "constants.h"
#include "formclient.h"
#include "textutil.h"

namespace {
// parseRecords keeps only records of exactly this many fields, so albumFromRecord can index fields
// 0 to 5 without checks.
constexpr int albumFieldCount = 6;

AlbumPtr albumFromRecord(const QStringList& fields) {
    auto result = std::make_shared<album>();
    // leadingNumber reads "42abc" as 42 and gives 0 for an id field with no leading digits.
    result->albumid = leadingNumber(fields[0]);
    result->albumname = fields[1];
    result->clientname = fields[2];
    result->clientemail = fields[3];
    result->clientpasscode = fields[4];
    // Only the word "true", in any case, sets the flag; "1" or "yes" leave it false.
    result->AOrvaneAlbum = equalsIgnoreCase(fields[5], QStringLiteral("true"));
    return result;
}
} // namespace

AlbumListReply parseAlbumList(const QString& reply) {
    AlbumListReply result;
    // This reply carries no end marker, so it must be matched before parseRecords, which would
    // report it as an error.
    if (equalsIgnoreCase(reply, QStringLiteral("No Albums Found"))) {
        result.kind = AlbumListReply::Kind::NoAlbums;
        return result;
    }
    const auto records = parseRecords(reply, QStringLiteral("<<endder>>"), albumFieldCount);
    // No marker, or text after the last one, leaves the kind at its default Error with no albums.
    if (!records)
        return result;
    result.kind = AlbumListReply::Kind::Albums;
    for (const QStringList& fields : *records)
        result.albums.append(albumFromRecord(fields));
    return result;
}

AlbumListReply requestAlbums(FormClient& client, qint64 adminId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("adminid"), adminId);
    const ScriptReply answer =
        postScript(client, form, Endpoints::albums, timeoutSeconds, ReplyWaitMode::EventLoop);
    AlbumListReply result = parseAlbumList(answer.text);
    // Only an Error gets a problem text; a list that parsed, even an empty one, needs none.
    if (result.kind == AlbumListReply::Kind::Error)
        result.problem = unrecognisedReplyText(answer);
    return result;
}

DeleteAlbumReply parseDeleteAlbumReply(const QString& reply) {
    DeleteAlbumReply result;
    result.reply = reply;
    // Whole-reply, case-blind matches: "Done" counts as NotAuthorized, while "done." falls through
    // to Other.
    if (equalsIgnoreCase(reply, QStringLiteral("done")))
        result.kind = DeleteAlbumReply::Kind::NotAuthorized;
    else if (equalsIgnoreCase(reply, QStringLiteral("completed")))
        result.kind = DeleteAlbumReply::Kind::Completed;
    else if (equalsIgnoreCase(reply, QStringLiteral("nothing")))
        result.kind = DeleteAlbumReply::Kind::Nothing;
    else if (reply.isEmpty())
        result.kind = DeleteAlbumReply::Kind::Empty;
    else
        result.kind = DeleteAlbumReply::Kind::Other;
    return result;
}

DeleteAlbumReply requestDeleteAlbum(FormClient& client, qint64 adminId, qint64 albumId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("adminid"), adminId);
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("todaysdate"), VelboConstants::deleteAlbumDateGuard);
    const ScriptReply answer = postScript(client, form, Endpoints::deleteAlbum, timeoutSeconds, std::nullopt);
    DeleteAlbumReply result = parseDeleteAlbumReply(answer.text);
    // Empty and Other are the kinds for which the request itself may have failed, so only they get
    // a problem text.
    if (result.kind == DeleteAlbumReply::Kind::Empty || result.kind == DeleteAlbumReply::Kind::Other)
        result.problem = scriptFailureText(answer);
    return result;
}

ApprovalSetReply parseApprovalSetReply(const QString& reply) {
    const QString prefix = QStringLiteral("Approval=");
    ApprovalSetReply result;
    result.reply = reply;
    // Example: "approval=1" is Stored, "APPROVAL=" alone is Refused, and "" or "OK" is Error.
    if (!startsWithIgnoreCase(reply, prefix))
        result.kind = ApprovalSetReply::Kind::Error;
    else if (reply.size() == prefix.size())
        result.kind = ApprovalSetReply::Kind::Refused;
    else
        result.kind = ApprovalSetReply::Kind::Stored;
    return result;
}

ApprovalSetReply requestAlbumApprovalSet(FormClient& client, qint64 albumId, bool approved,
                                         int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    // The service receives approval as 1 or 0, not as text.
    form.add(QStringLiteral("approved"), approved ? 1 : 0);
    const ScriptReply answer =
        postScript(client, form, Endpoints::approveAlbum, timeoutSeconds, std::nullopt);
    ApprovalSetReply result = parseApprovalSetReply(answer.text);
    if (result.kind == ApprovalSetReply::Kind::Error)
        result.problem = scriptFailureText(answer);
    return result;
}

void requestSpreadApprovalSet(FormClient& client, qint64 albumId, qint64 spreadNumber, bool approved,
                              int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("approved"), approved ? 1 : 0);
    form.add(QStringLiteral("spreadnumber"), spreadNumber);
    postToScript(client, form, Endpoints::approveSpread, timeoutSeconds, std::nullopt);
}

void requestMakeAlbumAvailable(FormClient& client, qint64 adminId, qint64 albumId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("adminid"), adminId);
    form.add(QStringLiteral("albumid"), albumId);
    const QString reply =
        postToScript(client, form, Endpoints::makeAlbumAvailable, timeoutSeconds, ReplyWaitMode::EventLoop);
}
