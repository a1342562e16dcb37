#include "config.h"

#include <QtGlobal>

namespace {
QString fromEnvironment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// Host URLs are joined with paths that start with "/", so a trailing one would double up.
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}
} // namespace

namespace Config {
// Both defaults are https: sign-in and e-mail requests carry passwords. A loopback service set in
// the environment may be plain http.
QString serviceUrl() {
    return withoutTrailingSlash(fromEnvironment("VELBO_SERVICE_URL", "https://www.velbo.com"));
}

QString secureServiceUrl() {
    return withoutTrailingSlash(fromEnvironment("VELBO_SECURE_SERVICE_URL", "https://www.velbo.com"));
}

QString imageUrl() {
    return withoutTrailingSlash(fromEnvironment("VELBO_IMAGE_URL", "https://images.velbo.com"));
}

// The album page link puts its query right after the host: "https://host?c=...".
QString webUrl() {
    return withoutTrailingSlash(fromEnvironment("VELBO_WEB_URL", "https://www.velbo.com"));
}

QString caFile() {
    return qEnvironmentVariable("VELBO_CA_FILE");
}
} // namespace Config
