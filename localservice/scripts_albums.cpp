// Scripts about whole albums: the list, deletion, approval and availability.
#include <string>

#include <QDateTime>

#include "guards.h"
#include "routetable.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr const char* approvalPrefix = "Approval=";

// Each album becomes one record of id, name, client name, client e-mail, client passcode and a
// "true"/"false" flag, closed by recordEnd. A missing or unreadable adminid and an account without
// albums both answer "No Albums Found".
ScriptReply getAlbums(const ScriptCall& call) {
    const auto adminId = wholeNumber(call.post("adminid"));
    const auto albums = adminId ? call.store.albumsOf(*adminId) : std::vector<ServiceStore::Album>();
    if (albums.empty())
        return {"No Albums Found"};
    std::string reply;
    for (const auto& a : albums)
        reply += record({std::to_string(a.id), a.name, a.clientName, a.clientEmail, a.clientPasscode,
                         a.dravko ? "true" : "false"},
                        recordEnd);
    return {reply};
}

// Existence is checked before the guard. So "nothing" means no such album or a failed deletion,
// "done" means refused, and "completed" means deleted.
ScriptReply deleteAlbum(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    if (!albumId || !call.store.album(*albumId))
        return {"nothing"};
    // Someone else's album, or a request without the passphrase: refused the same way.
    if (call.post("todaysdate") != deleteAlbumGuard || !ownedAlbum(call))
        return {"done"};
    return {call.store.deleteAlbum(*albumId) ? "completed" : "nothing"};
}

// approved must be exactly "0" or "1". On success the reply echoes it, as in "Approval=1". Any
// failure gives the bare prefix.
ScriptReply approveAlbum(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const std::string approved = call.post("approved");
    if (!albumId || (approved != "0" && approved != "1"))
        return {approvalPrefix};
    // Approval keeps the moment it was given; the approval read reports it.
    const std::string stored =
        approved == "1"
            ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()
            : std::string();
    if (!call.store.setAlbumApproved(*albumId, stored))
        return {approvalPrefix};
    return {approvalPrefix + approved};
}

// The spread must belong to the named album, so an id from another album answers "0" and nothing
// changes. "1" means the store accepted the new flag.
ScriptReply approveSpread(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto spreadId = wholeNumber(call.post("spreadnumber"));
    const std::string approved = call.post("approved");
    const auto spread = spreadId ? call.store.spread(*spreadId) : std::nullopt;
    if (!albumId || !spread || spread->albumId != *albumId || (approved != "0" && approved != "1"))
        return {"0"};
    return {call.store.setSpreadApproved(*spreadId, approved == "1") ? "1" : "0"};
}

// Only an album that ownedAlbum returns is marked available. No album, or a store update that
// fails, answers "nothing".
ScriptReply makeAlbumAvailable(const ScriptCall& call) {
    const auto album = ownedAlbum(call);
    return {album && call.store.setAlbumAvailable(album->id) ? "done" : "nothing"};
}

// A stored approval time wins. Without one, the album counts as approved only when it has spreads
// and each has approved "1", so an album with no spreads is "not approved".
std::string approvalStatus(const ScriptCall& call, const ServiceStore::Album& album) {
    if (!album.approved.empty())
        return album.approved;
    const auto spreads = call.store.spreadsOf(album.id);
    const bool all = !spreads.empty() && std::all_of(spreads.begin(), spreads.end(),
                                                     [](const auto& s) { return s.approved == "1"; });
    return all ? "all spreads approved" : "not approved";
}

// The reply always has the form <status><<endapproval>><client e-mail><<endlogin>>. A missing
// album keeps the same two markers, with the status text "album not found".
ScriptReply getApproval(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto album = albumId ? call.store.album(*albumId) : std::nullopt;
    if (!album)
        return {"album not found<<endapproval>><<endlogin>>"};
    // The second part names the client's sign-in to the album's web page.
    return {approvalStatus(call, *album) + "<<endapproval>>" + album->clientEmail + "<<endlogin>>"};
}
} // namespace

// RouteTable::find matches each of these paths exactly, and an exact entry wins over any prefix.
void addAlbumScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velbogetalbums.php", getAlbums);
    routes.add("/crm_scripts/velbo/velboDelAlb.php", deleteAlbum);
    routes.add("/crm_scripts/velbo/velboApproveAlbum.php", approveAlbum);
    routes.add("/crm_scripts/velbo/velboapprove.php", approveSpread);
    routes.add("/crm_scripts/velbo/velbomakealbumavailable.php", makeAlbumAvailable);
    routes.add("/crm_scripts/velbo/velbogetapproval.php", getApproval);
}
