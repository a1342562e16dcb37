// Scripts about the photographer's account: sign-in and names.
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "servicestore.h"

namespace {
// Signs in and replies "AdminId=<id>,TotalAlbums=<count>", for example "AdminId=3,TotalAlbums=5".
// An unknown address and a wrong password give the same error text.
ScriptReply getAdminId(const ScriptCall& call) {
    const std::string email = call.post("adminemail");
    const std::string password = call.post("adminpasscode");
    // Like the PHP script's empty() test: an empty field counts as missing.
    if (email.empty() || password.empty())
        return {"Error: missing fields"};
    const auto account = call.store.accountByEmail(email);
    if (!account || account->password != password)
        return {"Error: Wrong password"};
    return {"AdminId=" + std::to_string(account->id) +
            ",TotalAlbums=" + std::to_string(call.store.albumCount(account->id))};
}

// Looks the account up by its address alone, with no password. An unknown address answers
// "nothing", a known one "First=<first>,Last=<last>".
ScriptReply getUserName(const ScriptCall& call) {
    const auto account = call.store.accountByEmail(call.post("adminemail"));
    if (!account)
        return {"nothing"};
    return {"First=" + account->firstName + ",Last=" + account->lastName};
}
} // namespace

void addAccountScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velbogetadminid.php", getAdminId);
    routes.add("/crm_scripts/common/getUserName.php", getUserName);
}
