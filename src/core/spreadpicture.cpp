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

/// Decoded pictures by key; the cost is in kilobytes so that QCache's int cost does not overflow.
QCache<quint64, QImage>& decodeCache() {
    static QCache<quint64, QImage> cache(int(defaultBudgetBytes / 1024));
    return cache;
}

quint64 nextKey() {
    static quint64 key = 0;
    return ++key;
}

/// The bytes decoded at full size; null when they do not decode within the decode budget.
QImage decodeWhole(const QByteArray& bytes) {
    std::optional<jpegcodec::Decoded> decoded = jpegcodec::decode(bytes, 1);
    return decoded ? decoded->image : QImage();
}

void keepDecoded(quint64 key, const QImage& image) {
    decodeCache().insert(key, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}
} // namespace

SpreadPicture::SpreadPicture(const QImage& image) {
    if (image.isNull())
        return;
    auto data = std::make_shared<Data>();
    data->pixels = image;
    data->size = image.size();
    m_data = std::move(data);
}

SpreadPicture SpreadPicture::fromEncoded(const QByteArray& bytes) {
    // Decoded once here, so that bytes which would never draw are refused now; the pixels then
    // wait in the cache for the first paint.
    const QImage decoded = decodeWhole(bytes);
    SpreadPicture picture;
    if (decoded.isNull())
        return picture;
    auto data = std::make_shared<Data>();
    data->key = nextKey();
    data->encoded = bytes;
    data->size = decoded.size();
    keepDecoded(data->key, decoded);
    picture.m_data = std::move(data);
    return picture;
}

QImage SpreadPicture::image() const {
    if (!m_data)
        return QImage();
    if (!m_data->pixels.isNull())
        return m_data->pixels;
    if (const QImage* cached = decodeCache().object(m_data->key))
        return *cached;
    const QImage decoded = decodeWhole(m_data->encoded);
    if (!decoded.isNull())
        keepDecoded(m_data->key, decoded);
    return decoded;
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
