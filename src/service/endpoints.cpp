#include "endpoints.h"

#include "config.h"
#include "formclient.h"
#include "textutil.h"

QString Endpoints::url(const char* path) {
    return Config::serviceUrl() + QLatin1String(path);
}

ScriptReply postScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                       std::optional<ReplyWaitMode> wait) {
    client.setFormData(form);
    client.setYield(true);
    const unsigned closes = client.closeCount();
    const QByteArray body = client.post(Endpoints::url(path), timeoutSeconds);
    const bool cut = client.replyCut();
    const long status = client.httpStatus();
    // A request its owner closed was abandoned: waiting on would only hold up whoever closed it.
    const auto abandoned = [&client, closes] {
        return client.closeCount() != closes || client.abandonedByOwner();
    };
    if (wait && !cut && !abandoned())
        emptyReplyWait(body, timeoutSeconds, *wait, abandoned);
    return classifyScriptReply(decodeServiceText(body), cut, status);
}

QString postToScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                     std::optional<ReplyWaitMode> wait) {
    return postScript(client, form, path, timeoutSeconds, wait).text;
}
