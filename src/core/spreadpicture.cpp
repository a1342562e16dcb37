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
    SpreadPicture picture;
    // Bytes that would never draw are refused now, not at the first paint.
    if (!jpegcodec::decodesWhole(bytes))
        return picture;
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(bytes);
    auto data = std::make_shared<Data>();
    data->key = nextKey();
    data->encoded = bytes;
    data->size = QSize(header->width, header->height);
    picture.m_data = std::move(data);
    return picture;
}

QImage SpreadPicture::image() const {
    if (!m_data)
        return QImage();
    if (!m_data->pixels.isNull())
        return m_data->pixels;
    QCache<quint64, QImage>& cache = decodeCache();
    if (const QImage* cached = cache.object(m_data->key))
        return *cached;
    const std::optional<jpegcodec::Decoded> decoded = jpegcodec::decode(m_data->encoded, 1);
    if (!decoded)
        return QImage();
    const QImage& image = decoded->image;
    cache.insert(m_data->key, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
    return image;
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
