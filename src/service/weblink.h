#pragma once

#include <optional>

#include <QString>

/// The album web link: the web page host, "?c=" and the admin id in hexadecimal, then for one
/// album "&a=" and its id, then after an album was created "&w=0". Ids of 0 or less are written
/// "0". The page never gets anything made from the account password.
QString albumWebLink(qint64 adminId, std::optional<qint64> albumId = std::nullopt,
                     bool afterCreation = false);

/// The link without album and password parts, the "<<LOGIN_LINK>>" of the client e-mails.
QString loginLink(qint64 adminId);
