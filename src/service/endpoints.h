#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "scriptreply.h"

/// The service's scripts on the maker's web host, with their inactivity timeouts in seconds.
namespace Endpoints {
constexpr const char* signIn = "/crm_scripts/velbo/velbogetadminid.php";
constexpr int signInTimeout = 30;
constexpr const char* userName = "/crm_scripts/common/getUserName.php";
constexpr int userNameTimeout = 10;
constexpr const char* albums = "/crm_scripts/velbo/velbogetalbums.php";
constexpr int albumsTimeout = 45;
constexpr const char* deleteAlbum = "/crm_scripts/velbo/velboDelAlb.php";
constexpr int deleteAlbumTimeout = 30;
constexpr const char* approveAlbum = "/crm_scripts/velbo/velboApproveAlbum.php";
constexpr int approveAlbumTimeout = 15;
constexpr const char* approveSpread = "/crm_scripts/velbo/velboapprove.php";
constexpr int approveSpreadTimeout = 10;
constexpr const char* makeAlbumAvailable = "/crm_scripts/velbo/velbomakealbumavailable.php";
constexpr int makeAlbumAvailableTimeout = 45;
constexpr const char* spreads = "/crm_scripts/velbo/velbogetspreads.php";
constexpr int spreadsTimeout = 45;
constexpr const char* approval = "/crm_scripts/velbo/velbogetapproval.php";
constexpr int approvalTimeout = 10;
constexpr const char* comments = "/crm_scripts/velbo/velbogetcomments.php";
constexpr int commentsTimeout = 45;
constexpr const char* insertComment = "/crm_scripts/velbo/velboinsertcomment.php";
constexpr int insertCommentTimeout = 45;
constexpr const char* addSpread = "/crm_scripts/velbo/velboaddspread.php";
constexpr int addSpreadTimeout = 45;
constexpr const char* updateSpreadImage = "/crm_scripts/velbo/velboupdatespreadimage.php";
constexpr int updateSpreadImageTimeout = 45;
constexpr const char* reindexAlbum = "/crm_scripts/velbodesktop/v1/reindexalbum.php";
constexpr int reindexAlbumTimeout = 20;
constexpr const char* updateSpreadData = "/crm_scripts/velbo/velboupdatespreaddata.php";
constexpr int updateSpreadDataTimeout = 20;
constexpr const char* updateSpreadReindex = "/crm_scripts/velbo/velboupdatespreadreindex.php";
constexpr int updateSpreadReindexTimeout = 20;
constexpr const char* deleteSpread = "/crm_scripts/velbo/velbodeletespread.php";
constexpr int deleteSpreadTimeout = 20;
constexpr const char* crashReport = "/crm_scripts/common/emailwithfrom.php";
constexpr int crashReportTimeout = 15;

/// The script's full URL on the configured service host.
QString url(const char* path);

/// For tests of a time-out: requests to path wait at most seconds for a reply, whatever limit
/// their caller gives, so that only the request the service keeps silent is cut short; 0 gives
/// path its callers' limits again.
void setTestTimeout(const char* path, int seconds);
/// Gives every path its callers' limits again.
void clearTestTimeouts();
/// The limit a request to path waits: the caller's, unless a test set one for path.
int timeoutFor(const char* path, int callersSeconds);
} // namespace Endpoints

class Form;
class FormClient;
enum class ReplyWaitMode;

/// One classic request: the form on client with yield on, a post to the script with the timeout,
/// then, when `wait` is given and nothing came back, the empty-reply wait of the same length. A
/// reply cut short is a failed request at once: there is nothing to wait for.
ScriptReply postScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                       std::optional<ReplyWaitMode> wait);

/// postScript for the requests that judge the text alone: the reply as text (decodeServiceText),
/// the empty text when nothing or only part of a reply came back.
QString postToScript(FormClient& client, const Form& form, const char* path, int timeoutSeconds,
                     std::optional<ReplyWaitMode> wait);
