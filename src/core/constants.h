#pragma once

/// Fixed values that the service's scripts expect from this program.
namespace VelboConstants {
/// The guard that the mail scripts require in their "testing" field.
constexpr const char* mailGuard = "qzvelbomtx";
/// The text that the album-deletion script expects in its "todaysdate" field.
constexpr const char* deleteAlbumDateGuard = "velbodel26";
/// The key of the stored-password cipher.
constexpr const char* passwordCipherKey = "v3lb0pw7k2";
/// Where crash reports go, and who they come from.
constexpr const char* crashReportMailbox = "support@velbo.com";
constexpr const char* crashReportSender = "info@velbo.com";
} // namespace VelboConstants
