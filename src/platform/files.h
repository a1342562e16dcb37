#pragma once

#include <QString>

/// The program's folder in the user's preferences folder (…/Velbo); empty when the platform has
/// no preferences folder.
QString preferencesFolder();
/// The user's temporary folder.
QString temporaryFolder();

/// What makePrivateFolder found or made.
enum class FolderPrivacy {
    /// A real folder of this user, with mode 0700.
    Private,
    /// There, but a link or another user's: left as it is.
    LeftAsItIs,
    /// Neither there nor made, or not a folder, or its mode could not be narrowed.
    Failed,
};
/// Makes the folder with mode 0700 (missing parents as usual). A folder already there is narrowed
/// to 0700 when it is a real folder (not a link) that belongs to this user.
FolderPrivacy makePrivateFolder(const QString& folder);
