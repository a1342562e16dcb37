#include "config.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QRegularExpression>
#include <QUrl>
#include <QtGlobal>

#include <curl/curl.h>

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

struct CurlReading {
    QString scheme;
    QString host;
};

/// The scheme and host as libcurl reads the address; nothing when it does not take it at all.
std::optional<CurlReading> readAsCurlDoes(const QString& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.toUtf8().constData(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&handle](CURLUPart which) -> std::optional<QString> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK || !text)
            return std::nullopt;
        const QString value = QString::fromUtf8(text);
        curl_free(text);
        return value;
    };
    const std::optional<QString> scheme = part(CURLUPART_SCHEME);
    const std::optional<QString> host = part(CURLUPART_HOST);
    if (!scheme || !host)
        return std::nullopt;
    return CurlReading{scheme->toLower(), *host};
}

/// The host exactly as the address writes it, between "scheme://" and the port or path; nothing
/// for an address with a user part, or characters that readers may take apart differently.
std::optional<QString> writtenHost(const QString& url) {
    const qsizetype start = url.indexOf(QLatin1String("://"));
    if (start < 0)
        return std::nullopt;
    QString authority = url.mid(start + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    static const QRegularExpression plain(QStringLiteral("^(\\[[^\\]]*\\]|[^:\\[\\]]+)(:[0-9]{1,5})?$"));
    const QRegularExpressionMatch match = plain.match(authority);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

/// The same name in ASCII letters, in any case. Unicode's case rules match more (ſ is an s), and a
/// resolver that does not share them would look the name up.
bool sameAsciiName(QStringView a, QStringView b) {
    const auto ascii = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    return ascii(a) && ascii(b) && a.compare(b, Qt::CaseInsensitive) == 0;
}

/// localhost, [::1], or an address of 127.0.0.0/8 in four plain decimal numbers: a leading zero, a
/// short form or another base is read as a name by some and as a number by others.
bool isThisComputer(const QString& host) {
    if (sameAsciiName(host, u"localhost") || host == QLatin1String("[::1]"))
        return true;
    static const QRegularExpression quad(
        QStringLiteral("^127\\.(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){2}"
                       "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return quad.match(host).hasMatch();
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
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // libcurl sends: its own reading of the address must name the same scheme.
    const std::optional<CurlReading> sent = readAsCurlDoes(url);
    if (!parsed.isValid() || !sent || sent->scheme != scheme)
        return false;
    if (scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only where nothing crosses a network, to a host written so that nobody can read
    // it as another: a name server would answer for anything else, and the password would follow.
    const std::optional<QString> written = writtenHost(url);
    if (!written || !isThisComputer(*written))
        return false;
    // Both readers must find that very host.
    const QString bare =
        written->startsWith(QLatin1Char('[')) ? written->mid(1, written->size() - 2) : *written;
    return sameAsciiName(sent->host, *written) && sameAsciiName(parsed.host(), bare);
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
