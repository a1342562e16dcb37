#pragma once

#include <QString>

class FormClient;
struct ScriptReply;

/// The album-details script and its request.
namespace AlbumDetailsRequest {
constexpr const char* path = "/crm_scripts/velbo/velboEditAlbumDetails.php";
constexpr int timeoutSeconds = 45;

/// What the dialog sends: the album's id, the account's e-mail address and the four texts as typed.
struct Details {
    qint64 albumId = 0;
    QString userEmail;
    QString clientPassword;
    QString clientName;
    QString clientEmail;
    QString albumName;
};

/// Posts the details on client (yield on) and waits out an empty reply; true exactly when the
/// service answered "all good", in any letter case and with nothing around it. answer receives
/// what came back, so that a failure can say why.
bool post(FormClient& client, const Details& details, int timeoutSeconds, ScriptReply& answer);
} // namespace AlbumDetailsRequest
