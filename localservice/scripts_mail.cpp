// The e-mail scripts: guarded forms that "send" by writing to the outbox.
#include <string>

#include "guards.h"
#include "routetable.h"
#include "scripts.h"
#include "servicestore.h"

namespace {
constexpr const char* emailWithFromPath = "/crm_scripts/common/emailwithfrom.php";
constexpr const char* clientEmailPath = "/crm_scripts/common/emailthebizness.php";

bool breaksHeader(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

ScriptReply emailWithFrom(const ScriptCall& call) {
    if (call.post("testing") != mailGuard)
        return {"invalid"};
    call.store.addMail({call.post("to_email"), call.post("from_email"), call.post("subject"),
                        call.post("body"), call.post("cc"), emailWithFromPath});
    return {"sent"};
}

// A photographer's mail to their client. The fields are stored exactly as they came, cc included;
// a header field with a line break is refused, as a mail server would refuse the headers.
ScriptReply clientEmail(const ScriptCall& call) {
    if (call.post("testing") != mailGuard)
        return {"invalid"};
    const LocalService::Mail mail{call.post("to_email"), call.post("from_email"), call.post("subject"),
                                  call.post("body"),     call.post("cc"),         clientEmailPath};
    if (breaksHeader(mail.to) || breaksHeader(mail.from) || breaksHeader(mail.subject) ||
        breaksHeader(mail.cc))
        return {"invalid"};
    call.store.addMail(mail);
    return {"all good"};
}
} // namespace

void addMailScripts(RouteTable& routes) {
    routes.add(emailWithFromPath, emailWithFrom);
    routes.add(clientEmailPath, clientEmail);
}
