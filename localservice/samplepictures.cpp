// Drawing and encoding the sample spreads.
#include "samplepictures.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

namespace {
// Low enough that a 200-spread album is made in a second or two, high enough to look fine.
constexpr int jpegQuality = 60;

// Segments a..g of a seven-segment digit, as bits 0..6.
constexpr unsigned char segmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

/// The gradient is the slow part of drawing, so each size is drawn once and copied.
QImage backgroundFor(QSize size) {
    // One cache is shared by all threads. The lock is held while a new size is drawn, so each size
    // is drawn once, and other callers wait until the drawing is done.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, QImage> cache;
    std::lock_guard lock(mutex);
    // operator[] inserts a null image for an unseen size, and the isNull test below fills it in.
    // Entries are never removed, so the cache keeps one image per size ever asked for.
    auto& image = cache[{size.width(), size.height()}];
    if (image.isNull()) {
        image = QImage(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(0x2E, 0x5E, 0x8C));
        gradient.setColorAt(0.5, QColor(0xC9, 0x8B, 0x4E));
        gradient.setColorAt(1, QColor(0x3C, 0x7A, 0x4F));
        painter.fillRect(image.rect(), gradient);
        // A 2-pixel translucent band around the middle column marks the fold.
        painter.fillRect(QRect(size.width() / 2 - 1, 0, 2, size.height()), QColor(0, 0, 0, 90));
    }
    // Returned by value. QImage shares its pixel data, so callers must detach before painting.
    return image;
}

void drawDigit(QPainter& painter, int digit, QRect box) {
    // The segment thickness is a ninth of the box height, but at least 2 pixels. A 90-pixel box
    // gives t = 10 and half = 45, so b runs from 0 to 50 and c from 40 to 90, and both overlap g
    // (40..50).
    const int t = std::max(2, box.height() / 9);
    const int w = box.width();
    const int half = box.height() / 2;
    const QRect segments[7] = {
        {0, 0, w, t},                           // a
        {w - t, 0, t, half + t / 2},            // b
        {w - t, half - t / 2, t, half + t / 2}, // c
        {0, box.height() - t, w, t},            // d
        {0, half - t / 2, t, half + t / 2},     // e
        {0, 0, t, half + t / 2},                // f
        {0, half - t / 2, w, t},                // g
    };
    for (int s = 0; s < 7; ++s) {
        // Bit s of the digit's mask turns on segment s. digit must be 0..9, which drawNumber
        // guarantees because the number is made non-negative before it is turned into text.
        if (segmentsOf[digit] & (1 << s))
            painter.fillRect(segments[s].translated(box.topLeft()), Qt::white);
    }
}

void drawNumber(QImage& image, int number) {
    // Negative numbers are drawn as 0.
    const QString digits = QString::number(std::max(0, number));
    // Digits are two fifths of the picture high, half that wide, with a third of a digit's width
    // between them. A 400x300 picture gives height 120, width 60 and gap 20, so "12" spans 2*80-20
    // = 140 pixels, centred.
    const int height = image.height() * 2 / 5;
    const int width = height / 2;
    const int gap = width / 3;
    const int total = static_cast<int>(digits.size()) * (width + gap) - gap;
    QRect area((image.width() - total) / 2, (image.height() - height) / 2, total, height);
    QPainter painter(&image);
    // A dark translucent plate, one gap larger on each side, sits under the white digits on every
    // part of the gradient.
    painter.fillRect(area.adjusted(-gap, -gap, gap, gap), QColor(0, 0, 0, 110));
    for (int i = 0; i < digits.size(); ++i) {
        const QRect box(area.left() + i * (width + gap), area.top(), width, height);
        drawDigit(painter, digits[i].digitValue(), box);
    }
}
} // namespace

namespace SamplePictures {

QByteArray render(int number, QSize size) {
    QImage image = backgroundFor(size);
    // detach gives this copy its own pixels, so drawing the number cannot alter the cached
    // background that other calls and threads share.
    image.detach();
    drawNumber(image, number);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    writer.write(image);
    return bytes;
}

std::vector<QByteArray> renderMany(int first, int count, QSize size) {
    // Every slot exists before the workers start, so each worker only assigns to its own elements
    // and the vector is never resized. A negative count gives an empty result.
    std::vector<QByteArray> pictures(static_cast<size_t>(std::max(0, count)));
    // hardware_concurrency may report 0. The clamp turns that into one worker and caps the pool at
    // eight.
    const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::future<void>> running;
    for (int w = 0; w < workers; ++w) {
        // Worker w renders every workers-th index starting at w. With 3 workers and a count of 7,
        // worker 1 renders indices 1 and 4.
        running.push_back(std::async(std::launch::async, [&, w] {
            for (int i = w; i < count; i += workers)
                pictures[static_cast<size_t>(i)] = render(first + i, size);
        }));
    }
    // get() waits for each worker and rethrows any exception it raised. This keeps the
    // by-reference captures alive until all work is done.
    for (auto& r : running)
        r.get();
    return pictures;
}

QSize jpegSize(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Bytes that Qt cannot read as a JPEG give the invalid QSize(), which the spread upload
    // refuses.
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace SamplePictures
