// The album-insert script of the album-creation page: a new, empty album for the photographer.
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr const char* albumIdPrefix = "AlbumId=";

/// A new album of the admin's with the client's details. The description is the album name on
/// the desktop's side and is not kept apart; a nameless album is refused with the bare prefix.
ScriptReply insertAlbum(const ScriptCall& call) {
    const auto adminId = wholeNumber(call.post("adminid"));
    if (!adminId || *adminId < 1)
        return {"Error: unknown admin"};
    ServiceStore::Album album;
    album.adminId = *adminId;
    album.name = call.post("albumname");
    album.clientName = call.post("clientname");
    album.clientEmail = call.post("clientemail");
    album.clientPasscode = call.post("passcode");
    if (album.name.empty())
        return {albumIdPrefix};
    // The albums table only takes admins that exist.
    const long long id = call.store.addAlbum(album);
    if (id < 1)
        return {"Error: unknown admin"};
    return {albumIdPrefix + std::to_string(id)};
}
} // namespace

void addAlbumInsertScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velboinsertalbum.php", insertAlbum);
}
