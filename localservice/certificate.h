#pragma once

#include <QString>

/// The image host's self-signed certificate for 127.0.0.1 and localhost. The program trusts it
/// through VELBO_CA_FILE, so it is made once per data folder and kept.
namespace Certificate {

inline constexpr const char* certificateFileName = "cert.pem";
inline constexpr const char* keyFileName = "key.pem";

/// Makes sure dir holds a matching cert.pem and key.pem, creating both when either is missing or
/// unreadable. Returns false when they could not be made.
bool ensure(const QString& dir);

} // namespace Certificate
