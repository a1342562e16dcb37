/*
 * Uploads, replaces and renumbers spreads through the service's form scripts. Both upload requests
 * build their form with uploadForm, which encodes the picture through pictureText, and post it
 * through postWithWait, which closes the client after the post. parseAddSpreadReply reads the add
 * reply, and judgeAddSpreadReply gives it a problem text. Renumbering is done in one request
 * (buildRenumberRequest, then requestRenumberAlbum, which compares the reply with the expected
 * echo), or through two older scripts. These three open a FormClient of their own. After a post
 * that confirms nothing, two of them run emptyReplyWait without input before closing the client.
 */
#include "spreadops.h"

#include <algorithm>

#include <QBuffer>
#include <QImageWriter>

#include "formclient.h"
#include "textutil.h"

namespace {
constexpr int base64LineLength = 76;
const QString spreadNumberPrefix = QStringLiteral("SpreadNumber=");

Form uploadForm(const SpreadUpload& upload, const qint64* spreadId) {
    Form form;
    form.add(QStringLiteral("albumid"), upload.albumId);
    // The picture is encoded afresh for every upload.
    form.add(QStringLiteral("spreadimg"), pictureText(upload.picture));
    form.add(QStringLiteral("displayorder"), upload.displayOrder);
    // Only the replace request sends a spread number; the add request passes nullptr.
    if (spreadId)
        form.add(QStringLiteral("spreadnumber"), *spreadId);
    form.add(QStringLiteral("adminid"), upload.adminId);
    // The width and height sent are those of the picture itself, not of any album record.
    form.add(QStringLiteral("width"), upload.picture.width());
    form.add(QStringLiteral("height"), upload.picture.height());
    return form;
}

ScriptReply postWithWait(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                         ReplyWaitMode mode) {
    ScriptReply reply = postScript(client, form, path, timeoutSeconds, mode);
    client.close();
    return reply;
}

} // namespace

QString pictureText(const QImage& picture) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.write(picture);
    return base64Lines(jpeg, base64LineLength);
}

AddSpreadReply parseAddSpreadReply(const QString& reply) {
    AddSpreadReply result;
    result.reply = reply;
    // The length test comes first, so any 13-character reply counts as not uploaded, not only the
    // bare prefix.
    if (reply.size() == spreadNumberPrefix.size()) {
        result.kind = AddSpreadReply::Kind::NotUploaded;
        return result;
    }
    if (startsWithIgnoreCase(reply, spreadNumberPrefix)) {
        // "SpreadNumber=57" gives Added with id 57. "SpreadNumber=0" and "SpreadNumber=x" give
        // NotUploaded.
        result.spreadId = leadingNumber(reply.mid(spreadNumberPrefix.size()));
        // An id that cannot exist on the service means the upload did not take.
        result.kind = result.spreadId > 0 ? AddSpreadReply::Kind::Added : AddSpreadReply::Kind::NotUploaded;
        return result;
    }
    // Any other text keeps its content in reply as Other. Only the empty string is Empty.
    result.kind = reply.isEmpty() ? AddSpreadReply::Kind::Empty : AddSpreadReply::Kind::Other;
    return result;
}

AddSpreadReply judgeAddSpreadReply(const ScriptReply& answer) {
    AddSpreadReply result = parseAddSpreadReply(answer.text);
    // Added and NotUploaded come from the script's own text, so they carry no problem text.
    if (result.kind == AddSpreadReply::Kind::Other || result.kind == AddSpreadReply::Kind::Empty)
        result.problem = scriptFailureText(answer);
    return result;
}

AddSpreadReply requestAddSpread(FormClient& client, const SpreadUpload& upload, int timeoutSeconds) {
    return judgeAddSpreadReply(postWithWait(client, uploadForm(upload, nullptr), Endpoints::addSpread,
                                            timeoutSeconds, ReplyWaitMode::EventLoop));
}

bool requestReplaceSpread(FormClient& client, const SpreadUpload& upload, qint64 spreadId,
                          int timeoutSeconds) {
    // The text must be exactly "1", with nothing around it.
    return postWithWait(client, uploadForm(upload, &spreadId), Endpoints::updateSpreadImage, timeoutSeconds,
                        ReplyWaitMode::EventLoop)
               .text == QStringLiteral("1");
}

RenumberRequest buildRenumberRequest(const QList<qint64>& spreadIds) {
    RenumberRequest request;
    QStringList ids;
    QStringList positions;
    for (qsizetype i = 0; i < spreadIds.size(); ++i) {
        const QString id = QString::number(spreadIds[i]);
        const QString position = QString::number(i + 1);
        ids << id;
        positions << position;
        // For ids 57 and 9: spreadNumbers is "57,9", displayOrders is "1,2", and expectedReply is
        // "5711" followed by "921", giving "5711921". An empty list gives three empty strings.
        request.expectedReply += id + position + QLatin1Char('1');
    }
    request.spreadNumbers = ids.join(QLatin1Char(','));
    request.displayOrders = positions.join(QLatin1Char(','));
    return request;
}

RenumberResult requestRenumberAlbum(qint64 albumId, const QList<qint64>& spreadIds, int timeoutSeconds) {
    // Nothing is posted when any id is below 1.
    if (std::any_of(spreadIds.begin(), spreadIds.end(), [](qint64 id) { return id < 1; }))
        return RenumberResult::Refused;
    const RenumberRequest request = buildRenumberRequest(spreadIds);
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumbers"), request.spreadNumbers);
    form.add(QStringLiteral("displayorders"), request.displayOrders);
    FormClient client;
    const ScriptReply reply = postScript(client, form, Endpoints::reindexAlbum, timeoutSeconds, std::nullopt);
    // An album without spreads is confirmed by the empty reply, so there is nothing to wait for;
    // a reply cut off is a failure at once.
    const bool confirmed =
        (reply.kind == ScriptReply::Kind::Reply || reply.kind == ScriptReply::Kind::NoReply) &&
        reply.text == request.expectedReply;
    // The wait runs only when the reply was empty and did not confirm. It uses the reindex
    // script's timeout derived from timeoutSeconds, and it runs before the client is closed.
    if (!confirmed && reply.kind == ScriptReply::Kind::NoReply)
        emptyReplyWait({}, Endpoints::timeoutFor(Endpoints::reindexAlbum, timeoutSeconds),
                       ReplyWaitMode::WithoutInput);
    client.close();
    if (confirmed)
        return RenumberResult::Confirmed;
    // NoReply is kept apart from Failed because the service may still have renumbered.
    return reply.kind == ScriptReply::Kind::NoReply ? RenumberResult::NoReply : RenumberResult::Failed;
}

SpreadPositionReply requestSpreadPosition(qint64 albumId, qint64 spreadId, int displayOrder,
                                          int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumber"), spreadId);
    form.add(QStringLiteral("displayorder"), displayOrder);
    FormClient client;
    const QString reply =
        postWithWait(client, form, Endpoints::updateSpreadData, timeoutSeconds, ReplyWaitMode::WithoutInput)
            .text;
    SpreadPositionReply result;
    // A "SpreadNumber=" reply counts as success and carries the spread's new id: "SpreadNumber=88"
    // gives 88. Otherwise only the exact "1" is success.
    if (startsWithIgnoreCase(reply, spreadNumberPrefix)) {
        result.ok = true;
        result.newSpreadId = leadingNumber(reply.mid(spreadNumberPrefix.size()));
        return result;
    }
    result.ok = reply == QStringLiteral("1");
    return result;
}

bool requestServiceReindex(qint64 albumId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    FormClient client;
    const QString reply =
        postToScript(client, form, Endpoints::updateSpreadReindex, timeoutSeconds, std::nullopt);
    // "done" matches in any letter case.
    const bool done = equalsIgnoreCase(reply, QStringLiteral("done"));
    // Anything but "done" costs the full wait after the post, not only an empty reply.
    if (!done)
        emptyReplyWait({}, timeoutSeconds, ReplyWaitMode::WithoutInput);
    // The client is closed after the wait, if there was one.
    client.close();
    return done;
}
