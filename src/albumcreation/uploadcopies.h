#pragma once

#include <optional>

#include <QString>

/// Where the album-creation upload writes its JPEG copies: a folder of the user's own in the
/// temporary folder, made with mode 0700. An existing folder is used only when it is a real
/// folder (not a link) of this user; its mode is then narrowed to 0700. Empty when the folder
/// cannot be had.
std::optional<QString> uploadCopyFolder(const QString& temporaryFolder);

/// The copy's file name: the album name, the row index and ".jpg". Path separators, NUL and other
/// control characters become "_", a name of "." or ".." (or none) becomes "album", and the name is
/// cut (never inside a character) so that the whole file name stays within 255 bytes. Letters with
/// accents and blanks stay as typed.
QString uploadCopyFileName(const QString& albumName, int index);
