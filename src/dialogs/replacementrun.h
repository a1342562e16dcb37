#pragma once

#include <QString>

/// What a replacement run did, for its closing message.
struct ReplacementOutcome {
    enum class Kind {
        Done,
        AlbumChanged,      ///< another album became current; the run stopped before its next request
        ReplacementFailed, ///< a spread's upload failed or its file did not decode
        DeletionFailed,    ///< the deletion of the surplus spreads failed: its outcome is unknown
        RenumberFailed,    ///< the surplus spreads were deleted, but the new order was not confirmed
        AdditionFailed,    ///< a new spread's upload failed or its file did not decode
        WindowGone,        ///< the main window or the dialog went while a request waited
    };
    Kind kind = Kind::Done;
    int replaced = 0;
    int added = 0;
    int failedPosition = 0;  ///< the spread number of the failed replacement
    int deleted = 0;         ///< how many surplus spreads the service deleted
    bool renumbered = false; ///< whether the service confirmed the order after the deletion
    QString failure;         ///< why the deletion failed, in words for the message

    /// The message that says how far the run got; empty when there is nothing to say.
    QString message(int existing, int files) const;
};
