// The image host: spread pictures under "/datalocked/<adminid>/<albumid>/<spreadid>.jpg".
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr std::string_view pictureFolder = "/datalocked/";
constexpr std::string_view pictureExtension = ".jpg";
constexpr const char* notFoundPage = "<html><head><title>404 Not Found</title></head>"
                                     "<body><h1>Not Found</h1></body></html>\n";

struct PicturePath {
    long long adminId = 0;
    long long albumId = 0;
    long long spreadId = 0;
};

// Takes only the folder prefix, then three slash-separated parts that wholeNumber each accepts,
// then the extension: "/datalocked/1/2/3.jpg" gives admin 1, album 2, spread 3.
std::optional<PicturePath> parsePath(std::string_view path) {
    // The length test comes before the suffix is taken, so the size subtraction cannot wrap.
    if (path.substr(0, pictureFolder.size()) != pictureFolder || path.size() < pictureExtension.size() ||
        path.substr(path.size() - pictureExtension.size()) != pictureExtension)
        return std::nullopt;
    path.remove_prefix(pictureFolder.size());
    path.remove_suffix(pictureExtension.size());
    const auto parts = splitList(path, '/');
    if (parts.size() != 3)
        return std::nullopt;
    const auto admin = wholeNumber(parts[0]);
    const auto album = wholeNumber(parts[1]);
    const auto spread = wholeNumber(parts[2]);
    if (!admin || !album || !spread)
        return std::nullopt;
    return PicturePath{*admin, *album, *spread};
}

ScriptReply servePicture(const ScriptCall& call) {
    // Every refusal gives the same 404 page, whether the cause is the method, the path, the
    // album's owner, the spread or a missing picture, so a reply does not tell which check failed.
    const ScriptReply notFound{notFoundPage, 404};
    if (call.request.method != "GET")
        return notFound;
    const auto path = parsePath(call.request.path);
    if (!path || !call.store.owns(path->adminId, path->albumId))
        return notFound;
    const auto spread = call.store.spread(path->spreadId);
    // The spread must belong to the album in the path, so a real spread id placed under another
    // album's path is refused.
    if (!spread || spread->albumId != path->albumId)
        return notFound;
    const QByteArray jpeg = call.store.picture(spread->id);
    if (jpeg.isEmpty())
        return notFound;
    return {jpeg.toStdString(), 200, "image/jpeg"};
}
} // namespace

void addImageHost(RouteTable& routes) {
    // Registered as a prefix, so every path under the folder reaches servePicture, which parses
    // the rest of the path itself.
    routes.addPrefix(std::string(pictureFolder), servePicture);
}
