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

/// Why a spread shows the placeholder: the host said the picture is not there (or sent something
/// that is no picture), or the picture did not arrive at all.
enum class MissingPicture { NotFound, NotLoaded };

/// Downloads a spread picture (yielding to the other cooperative threads while it waits) and keeps
/// its JPEG bytes. A picture that cannot be had gives the placeholder: "Spread Not Found" for a 404
/// or bytes that are no whole picture, "Spread Not Loaded" when the transfer failed (no answer, a
/// time-out, a refused connection, a cut transfer) or the host failed (a 5xx status).
SpreadPicture downloadSpreadPicture(const QString& url, qint64 expectedWidth, qint64 expectedHeight,
                                    const PictureDownloadLimits& limits = {});

/// The picture shown for a spread whose picture could not be had: its text centred on the control
/// background. Its size() is expectedWidth x expectedHeight, the size the spread's record declares
/// (2048 for a width and 1024 for a height not above 0, and 2048 x 1024 for a size outside the
/// decode bounds), so the spread-size rule judges the spread as listed. Its pixels are a small
/// picture of about that shape, from a fixed set shared by every placeholder, so that however many
/// spreads fail and whatever sizes their records claim, placeholders hold a few megabytes.
SpreadPicture spreadPlaceholder(qint64 expectedWidth, qint64 expectedHeight,
                                MissingPicture why = MissingPicture::NotFound);
