#pragma once

#include <optional>

#include <QString>

#include "endpoints.h"
#include "form.h"
#include "records.h"

/// What an approval read says about its album.
enum class ApprovalStatus {
    Unchanged,   ///< no statement: an empty status, or the service wanting credentials
    Approved,    ///< "all spreads approved", or the date-time of the approval
    NotApproved, ///< "not approved", "album not found", or any other text
    NotAReply,   ///< an HTML page, such as a network's sign-in page: nothing was read
};

/// Reads an approval reply: the status is the text before the first "<<endapproval>>" (all of it
/// without the marker); words are compared ignoring case. A page in place of the reply is no status.
ApprovalStatus parseApprovalStatus(const QString& reply);

/// The approval that the spreads decide on their own: false without spreads, true when every
/// spread is approved; nullopt when the service must be asked.
std::optional<bool> approvalFromSpreads(const album& theAlbum);

/// The approval read's form: the single field "albumid".
Form approvalReadForm(qint64 albumId);
/// The approval read's address on the secure service host (Config::secureServiceUrl).
QString approvalReadUrl();
