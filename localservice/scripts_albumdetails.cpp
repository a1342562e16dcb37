// The album-details edit: the album's name and its client's name, e-mail address and password.
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr const char* updated = "all good";

ScriptReply editAlbumDetails(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto album = albumId ? call.store.album(*albumId) : std::nullopt;
    if (!album)
        return {"Error: album not found"};
    // Only the account the album belongs to may change it; its address is compared without case.
    const auto account = call.store.accountByEmail(call.post("user_email"));
    if (!account || account->id != album->adminId)
        return {"Error: not your album"};
    ServiceStore::AlbumDetails details{call.post("albumname"), call.post("clientname"),
                                       call.post("clientemail"), call.post("newpw")};
    return {call.store.setAlbumDetails(*albumId, details) ? updated : "Error: not stored"};
}
} // namespace

void addAlbumDetailsScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velboEditAlbumDetails.php", editAlbumDetails);
}
