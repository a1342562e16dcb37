#include "spreadpicturedownload.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include <QFontMetricsF>
#include <QPainter>

#include "app.h"
#include "aside.h"
#include "config.h"
#include "downloadclient.h"
#include "jpegcodec.h"
#include "textfonts.h"

namespace {
constexpr int placeholderDefaultWidth = 2048;
constexpr int placeholderDefaultHeight = 1024;
constexpr int placeholderTextSize = 80;
/// The share of the picture's width its text may take.
constexpr double placeholderTextRoom = 0.9;
const QColor placeholderTextColour(0x66, 0x66, 0x66);

// Placeholder pixels come in a few shapes: the long side placeholderLongSide, the other that
// divided by a power of two up to 2^placeholderMaxSteps, picked by the record's proportions.
constexpr int placeholderLongSide = 2048;
constexpr int placeholderMaxSteps = 3;
constexpr qint64 placeholderShapesBytes() {
    qint64 pixels = qint64(placeholderLongSide) * placeholderLongSide; // the square one
    for (int step = 1; step <= placeholderMaxSteps; ++step)
        pixels += 2 * qint64(placeholderLongSide) * (placeholderLongSide >> step); // wide and tall
    return pixels * 4;
}
// Every shape of both texts at once is all the placeholders of a run can hold.
static_assert(2 * placeholderShapesBytes() <= jpegcodec::decodeBudget / 4);

/// Whether the bytes are a whole JPEG: the decoder tolerates a premature end, so the end-of-image
/// marker must follow the last scan.
bool endsWhole(const QByteArray& bytes) {
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9"), lastScan) >= 0;
}

QColor placeholderBackground() {
    return App::exists() ? App::get().dayModeControlBackground : QColor(0xF2, 0xF2, 0xF2);
}

/// Powers of two between width and height, rounded and capped: 1 for a double-page spread, 0 for
/// a square, negative for pictures taller than wide.
int shapeSteps(qint64 width, qint64 height) {
    const double steps = std::round(std::log2(double(width) / double(height)));
    return int(std::clamp(steps, double(-placeholderMaxSteps), double(placeholderMaxSteps)));
}

QImage drawPlaceholder(int steps, MissingPicture why) {
    const int shortSide = placeholderLongSide >> std::abs(steps);
    const int width = steps >= 0 ? placeholderLongSide : shortSide;
    const int height = steps >= 0 ? shortSide : placeholderLongSide;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(placeholderBackground());
    QPainter painter(&image);
    const QString text = why == MissingPicture::NotLoaded ? QStringLiteral("Spread Not Loaded")
                                                          : QStringLiteral("Spread Not Found");
    // A tall shape is narrower than the text at its usual size.
    const QFont font = TextFonts::fittedFont(text, placeholderTextSize, width * placeholderTextRoom);
    painter.setFont(font);
    painter.setPen(placeholderTextColour);
    const QFontMetricsF metrics(font);
    const double left = (width - metrics.horizontalAdvance(text)) / 2.0;
    const double baseline = (height - metrics.height()) / 2.0;
    painter.drawText(QPointF(left, baseline), text);
    return image;
}
} // namespace

QString spreadPictureUrl(qint64 adminId, qint64 albumId, qint64 spreadId) {
    return Config::imageUrl() +
           QStringLiteral("/datalocked/%1/%2/%3.jpg").arg(adminId).arg(albumId).arg(spreadId);
}

SpreadPicture downloadSpreadPicture(const QString& url, qint64 expectedWidth, qint64 expectedHeight,
                                    const PictureDownloadLimits& limits) {
    struct Fetched {
        std::optional<SpreadPicture::Checked> checked;
        MissingPicture why = MissingPicture::NotFound;
    };
    const auto fetched = std::make_shared<Fetched>();
    // The download and the check of its bytes take most of a spread's time; on a worker they leave
    // the album page free to move spreads in and repaint meanwhile.
    runAside([url, limits, fetched](const std::atomic<bool>& abandoned) {
        DownloadClient client;
        client.setBlocking([&abandoned] { return abandoned.load(); });
        client.setHeaders({QStringLiteral("User-Agent: VelboDesktopUploader")});
        client.setUrl(url);
        client.setConnectTimeoutSeconds(limits.connectTimeoutSeconds);
        client.setLowSpeedLimit(limits.lowSpeedBytesPerSecond, limits.lowSpeedSeconds);
        // What decodes is the picture, whatever the status. The status and the transfer only say
        // which placeholder a picture that did not come gets: a spread is "not found" when the
        // host said so or sent something else, and "not loaded" when nothing whole arrived.
        const bool completed = client.perform() || client.errorText().isEmpty();
        const QByteArray& bytes = client.outputData();
        if (completed && endsWhole(bytes)) {
            fetched->checked = SpreadPicture::check(bytes);
            return;
        }
        const int status = client.httpStatus();
        // A JPEG without its end, under a 2xx status, was cut off by a connection that closed
        // before the end of a body whose length was not announced.
        const bool cutJpeg = status >= 200 && status < 300 && bytes.startsWith("\xFF\xD8");
        if (!completed || status >= 500 || cutJpeg)
            fetched->why = MissingPicture::NotLoaded;
    });
    if (fetched->checked)
        return SpreadPicture::fromChecked(*fetched->checked);
    return spreadPlaceholder(expectedWidth, expectedHeight, fetched->why);
}

SpreadPicture spreadPlaceholder(qint64 expectedWidth, qint64 expectedHeight, MissingPicture why) {
    qint64 width = expectedWidth > 0 ? expectedWidth : placeholderDefaultWidth;
    qint64 height = expectedHeight > 0 ? expectedHeight : placeholderDefaultHeight;
    // A size no spread picture could have is a broken record.
    if (!jpegcodec::withinBounds(width, height)) {
        width = placeholderDefaultWidth;
        height = placeholderDefaultHeight;
    }
    // The pixels are one of a fixed set, whatever the records say: sizes that differ would
    // otherwise each hold a picture of their own, up to a decode's worth apiece.
    static std::map<std::pair<int, MissingPicture>, QImage> drawn;
    const auto key = std::make_pair(shapeSteps(width, height), why);
    auto found = drawn.find(key);
    if (found == drawn.end()) {
        const QImage image = drawPlaceholder(key.first, why);
        if (image.isNull())
            return SpreadPicture();
        found = drawn.emplace(key, image).first;
    }
    return SpreadPicture::standIn(found->second, QSize(int(width), int(height)));
}
