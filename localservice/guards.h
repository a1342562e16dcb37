#pragma once

// Shared secrets that the service's scripts check before they act. The program sends the same
// values, so they stand here once for both sides.

/// The `testing` field that the e-mail script requires; any other value is refused with "invalid".
inline constexpr const char* mailGuard = "qzvelbomtx";

/// The `todaysdate` field that the album-deletion script requires; without it nothing is deleted
/// and the script answers "done".
inline constexpr const char* deleteAlbumGuard = "velbodel26";
