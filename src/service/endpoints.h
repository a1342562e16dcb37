#pragma once

#include <QString>

/// The service's scripts on the maker's web host, and their inactivity timeouts in seconds.
namespace Endpoints {
constexpr const char* signIn = "/crm_scripts/velbo/velbogetadminid.php";
constexpr int signInTimeout = 30;

/// The script's full URL on the configured service host.
QString url(const char* path);
} // namespace Endpoints
