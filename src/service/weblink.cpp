/*
 * Builds the album web link from the configured web host, appending the admin id in hexadecimal,
 * an optional album id and an after-creation flag. The login link is the same link with no album
 * part and no flag.
 */
#include "weblink.h"

#include "config.h"
#include "textutil.h"

namespace {
QString idText(qint64 id) {
    return id > 0 ? hexText(id) : QStringLiteral("0");
}
} // namespace

QString albumWebLink(qint64 adminId, std::optional<qint64> albumId, bool afterCreation) {
    QString link = Config::webUrl() + QStringLiteral("?c=") + idText(adminId);
    if (albumId)
        link += QStringLiteral("&a=") + idText(*albumId);
    if (afterCreation)
        link += QStringLiteral("&w=0");
    return link;
}

QString loginLink(qint64 adminId) {
    return albumWebLink(adminId);
}
