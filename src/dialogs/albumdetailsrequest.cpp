/*
 * Builds the album-details form from the dialog's six values, posts it to the script while an
 * event loop runs, and judges success only by the reply text.
 */
#include "albumdetailsrequest.h"

#include "endpoints.h"
#include "form.h"
#include "formclient.h"
#include "textutil.h"

bool AlbumDetailsRequest::post(FormClient& client, const Details& details, int timeout, ScriptReply& answer) {
    Form form;
    form.add(QStringLiteral("albumid"), details.albumId);
    form.add(QStringLiteral("user_email"), details.userEmail);
    form.add(QStringLiteral("newpw"), details.clientPassword);
    form.add(QStringLiteral("clientname"), details.clientName);
    form.add(QStringLiteral("clientemail"), details.clientEmail);
    form.add(QStringLiteral("albumname"), details.albumName);
    // answer is filled before the check, so a caller holds the reply even when the result is
    // false.
    answer = postScript(client, form, path, timeout, ReplyWaitMode::EventLoop);
    return equalsIgnoreCase(answer.text, QStringLiteral("all good"));
}
