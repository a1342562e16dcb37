#include "spreadpicturedownload.h"

#include <atomic>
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

/// Whether the bytes are a whole JPEG: the decoder tolerates a premature end, so the end-of-image
/// marker must follow the last scan.
bool endsWhole(const QByteArray& bytes) {
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9"), lastScan) >= 0;
}

QColor placeholderBackground() {
    return App::exists() ? App::get().dayModeControlBackground : QColor(0xF2, 0xF2, 0xF2);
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
        // The status is not consulted: what decodes is the picture, whatever the host said. A
        // transfer cut off part-way is another matter: its bytes are a broken picture.
        if (!client.perform() && !client.errorText().isEmpty())
            return;
        const QByteArray& bytes = client.outputData();
        if (endsWhole(bytes))
            fetched->checked = SpreadPicture::check(bytes);
    });
    if (fetched->checked)
        return SpreadPicture::fromChecked(*fetched->checked);
    return spreadPlaceholder(expectedWidth, expectedHeight);
}

QImage spreadPlaceholder(qint64 expectedWidth, qint64 expectedHeight) {
    qint64 wantedWidth = expectedWidth > 0 ? expectedWidth : placeholderDefaultWidth;
    qint64 wantedHeight = expectedHeight > 0 ? expectedHeight : placeholderDefaultHeight;
    // The sizes come from the service's record: one that no spread picture could have is a broken
    // record, and drawing it would take more memory than any decode may.
    if (!jpegcodec::fitsBudget(wantedWidth, wantedHeight)) {
        wantedWidth = placeholderDefaultWidth;
        wantedHeight = placeholderDefaultHeight;
    }
    const int width = int(wantedWidth);
    const int height = int(wantedHeight);
    // Every missing spread of one size looks the same, so they share one set of pixels.
    static QImage last;
    if (last.width() == width && last.height() == height)
        return last;

    QImage image(width, height, QImage::Format_RGB32);
    // A size from a broken record that cannot be allocated still gets a placeholder, so the load
    // goes on past it.
    if (image.isNull())
        return spreadPlaceholder(0, 0);
    image.fill(placeholderBackground());
    QPainter painter(&image);
    const QString text = QStringLiteral("Spread Not Found");
    // A narrow record's picture takes a smaller text rather than cutting it at both ends.
    const QFont font = TextFonts::fittedFont(text, placeholderTextSize, width * placeholderTextRoom);
    painter.setFont(font);
    painter.setPen(placeholderTextColour);
    const QFontMetricsF metrics(font);
    const double left = (width - metrics.horizontalAdvance(text)) / 2.0;
    const double baseline = (height - metrics.height()) / 2.0;
    painter.drawText(QPointF(left, baseline), text);
    painter.end();
    last = image;
    return image;
}
