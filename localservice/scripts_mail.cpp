// The e-mail scripts: a guarded form that "sends" by writing to the outbox.
#include <string>

#include "guards.h"
#include "routetable.h"
#include "scripts.h"
#include "servicestore.h"

namespace {
constexpr const char* emailWithFromPath = "/crm_scripts/common/emailwithfrom.php";

ScriptReply emailWithFrom(const ScriptCall& call) {
    if (call.post("testing") != mailGuard)
        return {"invalid"};
    call.store.addMail({call.post("to_email"), call.post("from_email"), call.post("subject"),
                        call.post("body"), call.post("cc"), emailWithFromPath});
    return {"sent"};
}
} // namespace

void addMailScripts(RouteTable& routes) {
    routes.add(emailWithFromPath, emailWithFrom);
}
