#pragma once

#include <QImage>
#include <QString>

#include "records.h"

/// Limits of one spread-picture download: a host that does not connect, or a body that stalls,
/// ends the download instead of holding up the album load for good.
struct PictureDownloadLimits {
    int connectTimeoutSeconds = 15;
    int lowSpeedBytesPerSecond = 1;
    int lowSpeedSeconds = 30;
};

/// The picture's address on the image host: "/datalocked/<admin>/<album>/<spread>.jpg".
QString spreadPictureUrl(qint64 adminId, qint64 albumId, qint64 spreadId);

/// Downloads a spread picture (yielding to the other cooperative threads while it waits) and keeps
/// its JPEG bytes; bytes that are not a readable picture give the placeholder instead.
SpreadPicture downloadSpreadPicture(const QString& url, qint64 expectedWidth, qint64 expectedHeight,
                                    const PictureDownloadLimits& limits = {});

/// The picture shown for a spread whose picture could not be had: "Spread Not Found" centred on
/// the control background, expectedWidth x expectedHeight (2048 x 1024 for values not above 0, and
/// for a size that no decode could hold).
QImage spreadPlaceholder(qint64 expectedWidth, qint64 expectedHeight);
