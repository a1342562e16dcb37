// A spread's picture: pixels, or downloaded JPEG bytes decoded on demand through a byte-bounded cache.
#include <QCache>

#include "jpegcodec.h"
#include "records.h"

struct SpreadPicture::Data {
    quint64 key = 0;
    QImage pixels;
    QByteArray encoded;
    QSize size;
};

namespace {
constexpr qint64 defaultBudgetBytes = 64LL * 1024 * 1024;
// The reductions the decoder does itself, smallest first.
constexpr int reductions[] = {8, 4, 2, 1};

/// Decoded pictures by picture and reduction; the cost is in kilobytes so that QCache's int cost
/// does not overflow.
QCache<quint64, QImage>& decodeCache() {
    static QCache<quint64, QImage> cache(int(defaultBudgetBytes / 1024));
    return cache;
}

quint64 cacheKey(quint64 pictureKey, int reduction) {
    return pictureKey * 16 + quint64(reduction);
}

void keep(quint64 key, const QImage& image) {
    decodeCache().insert(key, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

quint64 nextKey() {
    static quint64 key = 0;
    return ++key;
}
} // namespace

SpreadPicture::SpreadPicture(const QImage& image) : SpreadPicture(standIn(image, image.size())) {}

SpreadPicture SpreadPicture::fromEncoded(const QByteArray& bytes) {
    const std::optional<Checked> checked = check(bytes);
    return checked ? fromChecked(*checked) : SpreadPicture();
}

std::optional<SpreadPicture::Checked> SpreadPicture::check(const QByteArray& bytes) {
    // Bytes that would never draw are refused now, not at the first paint. The check decodes an
    // eighth-size picture anyway, which is kept for the strip's thumbnail.
    Checked checked;
    if (!jpegcodec::decodesWhole(bytes, &checked.eighth))
        return std::nullopt;
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(bytes);
    if (!header)
        return std::nullopt;
    checked.bytes = bytes;
    checked.size = QSize(header->width, header->height);
    return checked;
}

SpreadPicture SpreadPicture::fromChecked(const Checked& checked) {
    auto data = std::make_shared<Data>();
    data->key = nextKey();
    data->encoded = checked.bytes;
    data->size = checked.size;
    keep(cacheKey(data->key, 8), checked.eighth);
    SpreadPicture picture;
    picture.m_data = std::move(data);
    return picture;
}

SpreadPicture SpreadPicture::standIn(const QImage& pixels, QSize size) {
    if (pixels.isNull())
        return {};
    auto data = std::make_shared<Data>();
    data->pixels = pixels;
    data->size = size.isEmpty() ? pixels.size() : size;
    SpreadPicture picture;
    picture.m_data = std::move(data);
    return picture;
}

QImage SpreadPicture::image() const {
    return decoded(1);
}

QImage SpreadPicture::reduced(int longSide) const {
    if (!m_data || !m_data->pixels.isNull())
        return image();
    const int pictureSide = std::max(m_data->size.width(), m_data->size.height());
    for (const int reduction : reductions) {
        // The decoder rounds a reduced side up.
        if ((pictureSide + reduction - 1) / reduction >= longSide)
            return decoded(reduction);
    }
    return decoded(1);
}

QImage SpreadPicture::decoded(int reduction) const {
    if (!m_data)
        return QImage();
    if (!m_data->pixels.isNull())
        return m_data->pixels;
    const quint64 key = cacheKey(m_data->key, reduction);
    if (const QImage* cached = decodeCache().object(key))
        return *cached;
    const std::optional<jpegcodec::Decoded> result = jpegcodec::decode(m_data->encoded, reduction);
    if (!result)
        return QImage();
    keep(key, result->image);
    return result->image;
}

QSize SpreadPicture::size() const {
    return m_data ? m_data->size : QSize();
}

QByteArray SpreadPicture::encoded() const {
    return m_data ? m_data->encoded : QByteArray();
}

void SpreadPicture::setCacheBudget(qint64 bytes) {
    decodeCache().setMaxCost(int(std::max<qint64>(1, bytes / 1024)));
}
