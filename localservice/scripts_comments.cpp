// Scripts about comments: the thread of one spread, and a new comment on it.
#include <string>

#include "routetable.h"
#include "scripts.h"
#include "scriptsupport.h"
#include "servicestore.h"

namespace {
constexpr const char* commentIdPrefix = "CommentId=";

// spreadOfAlbum picks the spread from the request. No spread, or a spread without comments,
// answers "No Comments Found". Otherwise there is one record per comment of id, date, author and
// text, each closed by commentEnd.
ScriptReply getComments(const ScriptCall& call) {
    const auto spread = spreadOfAlbum(call);
    const auto comments = spread ? call.store.commentsOf(spread->id) : std::vector<ServiceStore::Comment>();
    if (comments.empty())
        return {"No Comments Found"};
    std::string reply;
    for (const auto& c : comments)
        reply += record({std::to_string(c.id), c.date, c.author, c.text}, commentEnd);
    return {reply};
}

// Text and author must both be non-empty. Any refusal, or a store id that is not positive, answers
// the bare "CommentId=". Success answers, for example, "CommentId=12".
ScriptReply insertComment(const ScriptCall& call) {
    const auto spread = spreadOfAlbum(call);
    const std::string text = call.post("commentstr");
    const std::string author = call.post("author");
    if (!spread || text.empty() || author.empty())
        return {commentIdPrefix};
    const long long id = call.store.addComment(spread->id, author, text);
    return {id > 0 ? commentIdPrefix + std::to_string(id) : std::string(commentIdPrefix)};
}
} // namespace

void addCommentScripts(RouteTable& routes) {
    routes.add("/crm_scripts/velbo/velbogetcomments.php", getComments);
    routes.add("/crm_scripts/velbo/velboinsertcomment.php", insertComment);
}
