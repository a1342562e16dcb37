// The service client's reply parsers and matchers, each given the same reply as both clients decode it.
#include <QString>

#include "albums.h"
#include "approval.h"
#include "comments.h"
#include "fuzzsupport.h"
#include "httpcoresocket.h"
#include "passwordreset.h"
#include "signin.h"
#include "spreadlist.h"
#include "spreadops.h"
#include "textutil.h"

namespace {

// Any id serves; the check only needs the spread parser to stamp this same id on every spread it
// returns.
constexpr qint64 someAlbumId = 42;

/// A list never holds more records than the pieces its end markers cut the reply into.
qsizetype pieceCount(const QString& reply, const QString& marker) {
    // Counts markers in any case, so "a<<ENDDER>>b" gives two pieces, and an empty reply still
    // counts as one.
    return reply.count(marker, Qt::CaseInsensitive) + 1;
}

void checkLists(const QString& reply) {
    const AlbumListReply albums = parseAlbumList(reply);
    // Albums may appear only when the reply is read as an album list; any other kind must carry
    // none.
    FUZZ_CHECK(albums.kind == AlbumListReply::Kind::Albums || albums.albums.isEmpty());
    FUZZ_CHECK(albums.albums.size() <= pieceCount(reply, QStringLiteral("<<endder>>")));
    for (const AlbumPtr& each : albums.albums)
        FUZZ_CHECK(each != nullptr);

    const SpreadListReply spreads = parseSpreadList(reply, someAlbumId);
    FUZZ_CHECK(spreads.kind == SpreadListReply::Kind::Spreads || spreads.spreads.isEmpty());
    FUZZ_CHECK(spreads.spreads.size() <= pieceCount(reply, QStringLiteral("<<endder>>")));
    // Spreads that could not be read are counted, and the count can be neither negative nor larger
    // than the number of pieces.
    FUZZ_CHECK(spreads.unreadable >= 0 &&
               spreads.unreadable <= pieceCount(reply, QStringLiteral("<<endder>>")));
    for (const SpreadPtr& each : spreads.spreads)
        FUZZ_CHECK(each && each->albumid == someAlbumId);

    const CommentFetch comments = parseCommentsReply(reply);
    // Only a fetch that tests true is looked into; a comment's date, when it has one, must be
    // valid.
    if (comments) {
        FUZZ_CHECK(comments->size() <= pieceCount(reply, QStringLiteral("<<endcomment>>")));
        for (const CommentPtr& each : *comments)
            FUZZ_CHECK(each && (!each->date || each->date->isValid()));
    }
}

void checkWords(const QString& reply) {
    const SignInReply signIn = parseSignInReply(reply);
    // A sign-in counts only when the reply begins with the admin id key, in any case.
    if (signIn.kind == SignInReply::Kind::SignedIn)
        FUZZ_CHECK(startsWithIgnoreCase(reply, QStringLiteral("AdminId=")));

    const std::optional<QString> firstName = parseUserNameReply(reply);
    if (firstName)
        FUZZ_CHECK(reply.contains(QStringLiteral("First="), Qt::CaseInsensitive));

    const AddSpreadReply added = parseAddSpreadReply(reply);
    if (added.kind == AddSpreadReply::Kind::Added)
        FUZZ_CHECK(added.spreadId > 0);

    const CommentPostReply posted = parseCommentPostReply(reply);
    if (posted.kind == CommentPostReply::Kind::Posted)
        FUZZ_CHECK(startsWithIgnoreCase(reply, QStringLiteral("CommentId=")));

    const DeleteAlbumReply deleted = parseDeleteAlbumReply(reply);
    // The empty kind must match the empty reply in both directions, not just one.
    FUZZ_CHECK((deleted.kind == DeleteAlbumReply::Kind::Empty) == reply.isEmpty());

    const ApprovalSetReply approvalSet = parseApprovalSetReply(reply);
    if (approvalSet.kind != ApprovalSetReply::Kind::Error)
        FUZZ_CHECK(startsWithIgnoreCase(reply, QStringLiteral("Approval=")));

    const ApprovalStatus status = parseApprovalStatus(reply);
    // Nothing changes on an empty reply.
    if (reply.isEmpty())
        FUZZ_CHECK(status == ApprovalStatus::Unchanged);

    const PasswordResetReply reset = parsePasswordResetReply(reply);
    // Every reset reply, whatever its kind, must have some message to show.
    FUZZ_CHECK(!passwordResetMessage(reset).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    // The same bytes go through twice, once read as UTF-8 and once through decodeServiceText, so
    // every parser sees both readings of one reply.
    for (const QString& reply : {QString::fromUtf8(bytes), decodeServiceText(bytes)}) {
        checkLists(reply);
        checkWords(reply);
    }
    return 0;
}
