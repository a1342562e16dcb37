/*
 * Resolves script paths to URLs and runs one classic form POST on a FormClient, turning what came
 * back into a ScriptReply. A process-wide table, guarded by a mutex, lets tests override the
 * timeout for a path, and postScript consults it before every post. After the post it reads the
 * client's cut flag, status and reachability text. It may wait for a late reply, then classifies
 * the decoded body.
 */
#include "endpoints.h"

#include <map>
#include <mutex>
#include <string>

#include "config.h"
#include "formclient.h"
#include "textutil.h"

QString Endpoints::url(const char* path) {
    return Config::serviceUrl() + QLatin1String(path);
}

namespace {
std::mutex testTimeoutsGuard;
// Keyed by the path's characters rather than its pointer, so any copy of a path string finds the
// same entry.
std::map<std::string, int> testTimeouts;
} // namespace

int Endpoints::timeoutFor(const char* path, int callersSeconds) {
    std::lock_guard lock(testTimeoutsGuard);
    const auto it = testTimeouts.find(path);
    return it == testTimeouts.end() ? callersSeconds : it->second;
}

void Endpoints::setTestTimeout(const char* path, int seconds) {
    std::lock_guard lock(testTimeoutsGuard);
    // Zero or a negative value removes the override.
    if (seconds > 0)
        testTimeouts[path] = seconds;
    else
        testTimeouts.erase(path);
}

void Endpoints::clearTestTimeouts() {
    std::lock_guard lock(testTimeoutsGuard);
    testTimeouts.clear();
}

ScriptReply postScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                       std::optional<ReplyWaitMode> wait) {
    timeoutSeconds = Endpoints::timeoutFor(path, timeoutSeconds);
    client.setFormData(form);
    client.setYield(true);
    // Taken before the post, so a close made while post() runs or during the wait shows as a
    // changed count.
    const unsigned closes = client.closeCount();
    const QByteArray body = client.post(Endpoints::url(path), timeoutSeconds);
    const bool cut = client.replyCut();
    const long status = client.httpStatus();
    const QString unreachable = client.unreachable();
    // A request its owner closed was abandoned: waiting on would only hold up whoever closed it.
    const auto abandoned = [&client, closes] {
        return client.closeCount() != closes || client.abandonedByOwner();
    };
    // A refused or unresolvable connection has no late reply to wait for.
    if (wait && !cut && unreachable.isEmpty() && !abandoned())
        emptyReplyWait(body, timeoutSeconds, *wait, abandoned);
    ScriptReply reply = classifyScriptReply(decodeServiceText(body), cut, status);
    // The reachability words are kept only for NoReply; any other kind drops them.
    if (reply.kind == ScriptReply::Kind::NoReply)
        reply.unreachable = unreachable;
    return reply;
}

QString postToScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                     std::optional<ReplyWaitMode> wait) {
    return postScript(client, form, path, timeoutSeconds, wait).text;
}
