#pragma once

#include <QString>

/// The program's folder in the user's preferences folder (…/Velbo); empty when the platform has
/// no preferences folder.
QString preferencesFolder();
/// The user's temporary folder.
QString temporaryFolder();
