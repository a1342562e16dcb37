// Scripts about an album's spreads: the list, uploads, replacements, renumbering and deletion.
#include <algorithm>
#include <string>

#include <QByteArray>

#include "routetable.h"
#include "samplepictures.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr const char* spreadNumberPrefix = "SpreadNumber=";

/// The "spreadimg" field: Base64 with line breaks of a JPEG. The size comes from the picture
/// itself, not from the "width" and "height" fields, so the list never disagrees with the file.
std::optional<ServiceStore::NewSpread> uploadedPicture(const ScriptCall& call) {
    const std::string& text = call.post("spreadimg");
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(text).replace("\r", "").replace("\n", ""),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QSize size = SamplePictures::jpegSize(*decoded);
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    ServiceStore::NewSpread picture;
    picture.jpeg = *decoded;
    picture.width = size.width();
    picture.height = size.height();
    picture.order = decimalNumber(call.post("displayorder")).value_or(0);
    return picture;
}

ScriptReply getSpreads(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto spreads = albumId ? call.store.spreadsOf(*albumId) : std::vector<ServiceStore::Spread>();
    if (spreads.empty())
        return {"No spreads found"};
    std::string reply;
    for (const auto& s : spreads)
        reply += record({std::to_string(s.id), s.approved == "1" ? "1" : "0", shortNumber(s.order),
                         std::to_string(s.width), std::to_string(s.height)},
                        recordEnd);
    return {reply};
}

ScriptReply addSpread(const ScriptCall& call) {
    const auto album = ownedAlbum(call);
    if (!album)
        return {spreadNumberPrefix};
    auto picture = uploadedPicture(call);
    if (!picture)
        return {"Error: the picture could not be read"};
    if (picture->order <= 0)
        picture->order = static_cast<double>(call.store.spreadsOf(album->id).size() + 1);
    const auto ids = call.store.addSpreads(album->id, {*picture});
    if (ids.size() != 1)
        return {spreadNumberPrefix};
    return {spreadNumberPrefix + std::to_string(ids.front())};
}

ScriptReply replaceSpreadImage(const ScriptCall& call) {
    const auto spread = spreadOfAlbum(call);
    const auto picture = uploadedPicture(call);
    if (!ownedAlbum(call) || !spread || !picture)
        return {"0"};
    return {call.store.replacePicture(spread->id, *picture) ? "1" : "0"};
}

/// Renumbers in one request: for each id its text, its place's text and "1" when that spread of
/// this album got that place, "0" when not, all run together.
ScriptReply reindexAlbum(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto ids = splitList(call.post("spreadnumbers"), ',');
    const auto places = splitList(call.post("displayorders"), ',');
    if (!albumId)
        return {"Error: no album"};
    if (ids.size() != places.size())
        return {"Error: spreadnumbers and displayorders differ in length"};
    std::string reply;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto id = wholeNumber(ids[i]);
        const auto place = decimalNumber(places[i]);
        const auto spread = id ? call.store.spread(*id) : std::nullopt;
        const bool moved =
            place && spread && spread->albumId == *albumId && call.store.setSpreadOrder(*id, *place);
        reply += ids[i] + places[i] + (moved ? "1" : "0");
    }
    return {reply};
}

ScriptReply updateSpreadData(const ScriptCall& call) {
    const auto spread = spreadOfAlbum(call);
    const auto place = decimalNumber(call.post("displayorder"));
    return {spread && place && call.store.setSpreadOrder(spread->id, *place) ? "1" : "0"};
}

ScriptReply updateSpreadReindex(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    if (!albumId || !call.store.album(*albumId))
        return {"nothing"};
    const auto spreads = call.store.spreadsOf(*albumId);
    for (size_t i = 0; i < spreads.size(); ++i)
        call.store.setSpreadOrder(spreads[i].id, static_cast<double>(i + 1));
    return {"done"};
}

/// Deletes the album's spreads that the keep list ("spreadnumber") leaves out. A keep list that
/// does not read as ids deletes nothing: a garbled list must not empty an album.
ScriptReply deleteSpreads(const ScriptCall& call) {
    const auto album = ownedAlbum(call);
    if (!album)
        return {"nothing"};
    std::vector<long long> keep;
    for (const std::string& item : splitList(call.post("spreadnumber"), ',')) {
        const auto id = wholeNumber(item);
        if (!id)
            return {"invalid"};
        keep.push_back(*id);
    }
    call.store.deleteSpreadsExcept(album->id, keep, call.post("cleanup") == "true");
    return {"done"};
}
} // namespace

void addSpreadScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velbogetspreads.php", getSpreads);
    routes.add("/crm_scripts/velbo/velboaddspread.php", addSpread);
    routes.add("/crm_scripts/velbo/velboupdatespreadimage.php", replaceSpreadImage);
    routes.add("/crm_scripts/velbodesktop/v1/reindexalbum.php", reindexAlbum);
    routes.add("/crm_scripts/velbo/velboupdatespreaddata.php", updateSpreadData);
    routes.add("/crm_scripts/velbo/velboupdatespreadreindex.php", updateSpreadReindex);
    routes.add("/crm_scripts/velbo/velbodeletespread.php", deleteSpreads);
}
