#pragma once

#include <QString>

/// What a replacement run sent to the service and what the service confirmed, for its closing
/// message.
struct ReplacementOutcome {
    enum class Kind {
        Done,
        AlbumChanged,      ///< another album became current; the run stopped before its next request
        ReplacementFailed, ///< a spread's upload failed or its file did not decode
        ListUnread,        ///< Velbo's list of the album was not read whole: no deletion was sent
        DeletionFailed,    ///< the surplus deletion was sent and failed: its outcome is unknown
        RenumberFailed,    ///< the surplus spreads were deleted, but the new order was not confirmed
        AdditionFailed,    ///< a new spread's upload failed or its file did not decode
        WindowGone,        ///< the main window or the dialog went while a request waited
    };
    Kind kind = Kind::Done;
    int replacementsSent = 0;
    int replaced = 0;          ///< replacements the service confirmed
    int failedPosition = 0;    ///< the spread number of the failed replacement or addition
    bool deletionSent = false; ///< whether the deletion of the surplus spreads went out
    int deleted = 0;           ///< how many surplus spreads the service deleted
    bool renumberSent = false;
    bool renumbered = false;         ///< whether the service confirmed the order after the deletion
    bool renumberUnanswered = false; ///< nothing came back: the service may have reordered all the same
    int additionsSent = 0;
    int added = 0;            ///< additions the service confirmed
    QString failure;          ///< why the list could not be read or the deletion failed, in words
    bool keptUnshown = false; ///< the deletion kept spreads added elsewhere since the album was shown

    /// The message that says why the run stopped and how far it got; empty when there is nothing to
    /// say.
    QString message(int existing, int files) const;
};
