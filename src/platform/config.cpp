#include "config.h"

#include <algorithm>

#include <QStringList>
#include <QUrl>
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

bool isSecureAddress(const QString& url) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only where nothing crosses a network.
    const QString host = parsed.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four numbers: a name that merely begins with them is another host.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool number = false;
        const int value = part.toInt(&number);
        return number && value >= 0 && value <= 255 && !part.startsWith(QLatin1Char('+'));
    });
}

QString insecureHostVariable() {
    const std::pair<const char*, QString (*)()> hosts[] = {
        {"VELBO_SERVICE_URL", serviceUrl},
        {"VELBO_SECURE_SERVICE_URL", secureServiceUrl},
        {"VELBO_IMAGE_URL", imageUrl},
        {"VELBO_WEB_URL", webUrl},
    };
    for (const auto& [variable, address] : hosts) {
        if (!isSecureAddress(address()))
            return QString::fromLatin1(variable);
    }
    return {};
}
} // namespace Config
