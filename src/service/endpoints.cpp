#include "endpoints.h"

#include "config.h"
#include "formclient.h"
#include "textutil.h"

QString Endpoints::url(const char* path) {
    return Config::serviceUrl() + QLatin1String(path);
}

QString postToScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                     std::optional<ReplyWaitMode> wait) {
    client.setFormData(form);
    client.setYield(true);
    const QByteArray reply = client.post(Endpoints::url(path), timeoutSeconds);
    if (wait)
        emptyReplyWait(reply, timeoutSeconds, *wait);
    return decodeServiceText(reply);
}
