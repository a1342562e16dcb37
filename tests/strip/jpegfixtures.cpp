// JPEG fixtures written in the tests.
#include "jpegfixtures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <jpeglib.h>

#include "jpegcodec.h"

namespace jpegfixtures {

// Quarters split at width / 2 and height / 2, so with odd sides the right and bottom quarters take
// the extra pixel: 5 x 3 gives a 2 x 1 top-left and a 3 x 2 bottom-right.
QImage cornerPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const int midX = width / 2;
    const int midY = height / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, midX, midY, QColor::fromRgb(topLeft));
    painter.fillRect(midX, 0, width - midX, midY, QColor::fromRgb(topRight));
    painter.fillRect(0, midY, midX, height - midY, QColor::fromRgb(bottomLeft));
    painter.fillRect(midX, midY, width - midX, height - midY, QColor::fromRgb(bottomRight));
    return image;
}

// Alpha is not compared; red, green and blue must each differ by at most the tolerance.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray jpeg(const QImage& image) {
    return jpegcodec::encode(image, 95, 72).value_or(QByteArray());
}

// Splices the segment in after the first two bytes, the SOI marker, so it comes before every
// segment the codec wrote.
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    // Little-endian TIFF: header, IFD0 with one SHORT entry, no next IFD.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                   // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8); // tag 0x0112, SHORT, count 1
    // Orientation takes one byte; in little-endian order that is the low byte of the SHORT value.
    tiff += char(orientation);
    tiff += QByteArray("\0\0\0", 3);   // value, padded to four bytes
    tiff += QByteArray("\0\0\0\0", 4); // next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The big-endian length counts its own two bytes: 6 + 26 payload bytes give 34.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

namespace {
/// Encodes raw rows straight through libjpeg, for colour spaces Qt's writer cannot make.
QByteArray encodeRows(const std::vector<unsigned char>& rows, int width, int height, int components,
                      J_COLOR_SPACE input, J_COLOR_SPACE stored, int quality, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as compression runs; the bytes are copied out and the
    // buffer released with std::free after the compressor is destroyed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = input;
    // Defaults depend on in_color_space, so it is set first; jpeg_set_colorspace then picks the
    // stored space, such as CMYK input kept as YCCK.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    // A quality of zero keeps the quality jpeg_set_defaults chose.
    if (quality > 0)
        jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // A row starts at next_scanline x width x components, so row 3 of a 16-wide CMYK picture
        // starts at byte 192; rows must hold width x height x components bytes, and libjpeg takes
        // a non-const row pointer but only reads it.
        auto* row = const_cast<JSAMPROW>(rows.data() + ptrdiff_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}
} // namespace

// The left half (width / 2) is white and the rest grey 128; rows are copied one by one because
// QImage pads each scanline to four bytes, so a 10-wide image has a 12-byte stride.
QByteArray greyscaleJpeg(int width, int height) {
    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.fill(128);
    QPainter(&grey).fillRect(0, 0, width / 2, height, Qt::white);
    std::vector<unsigned char> rows(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(grey.constScanLine(y), width, rows.begin() + ptrdiff_t(y) * width);
    return encodeRows(rows, width, height, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 0);
}

QByteArray cmykJpeg(const QImage& image, bool ycck, bool progressive) {
    const int width = image.width();
    const int height = image.height();
    std::vector<unsigned char> rows(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = image.pixel(x, y);
            // K is what the brightest channel lacks from 255, and each channel is rescaled by 255
            // / (255 - K): pure red gives K 0 and plain 0, 255, 255, stored inverted as 255, 0, 0,
            // 255.
            const int k = 255 - std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
            const auto plain = [k](int channel) {
                // Pure black has K 255 and gets zero colour, which also keeps the divisor from
                // being zero.
                return k == 255 ? 0 : (255 - channel - k) * 255 / (255 - k);
            };
            unsigned char* out = rows.data() + (ptrdiff_t(y) * width + x) * 4;
            // Adobe stores every channel inverted.
            out[0] = static_cast<unsigned char>(255 - plain(qRed(rgb)));
            out[1] = static_cast<unsigned char>(255 - plain(qGreen(rgb)));
            out[2] = static_cast<unsigned char>(255 - plain(qBlue(rgb)));
            out[3] = static_cast<unsigned char>(255 - k);
        }
    }
    return encodeRows(rows, width, height, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, 95, progressive);
}

QByteArray progressiveJpeg(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    std::vector<unsigned char> rows(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = image.pixel(x, y);
            unsigned char* out = rows.data() + (ptrdiff_t(y) * width + x) * 3;
            out[0] = static_cast<unsigned char>(qRed(rgb));
            out[1] = static_cast<unsigned char>(qGreen(rgb));
            out[2] = static_cast<unsigned char>(qBlue(rgb));
        }
    }
    return encodeRows(rows, width, height, 3, JCS_RGB, JCS_YCbCr, 95, true);
}

QByteArray tallProgressiveCmykJpeg() {
    // Only the frame header is rewritten; the scan data still encodes 16 x 16 pixels.
    return withFrameSize(cmykJpeg(cornerPicture(16, 16), false, true), 3750, 32000);
}

// Finds the first baseline (C0) or progressive (C2) start-of-frame marker from byte 2; after the
// marker come a two-byte length and a precision byte, so height sits at i+5 and i+6 and width at
// i+7 and i+8, big-endian. The i + 9 bound keeps those writes inside the array; with no such
// marker the bytes come back unchanged.
QByteArray withFrameSize(QByteArray jpeg, int width, int height) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return jpeg;
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    // Every fixture shares one strip-fixtures folder under the system temporary directory, so a
    // repeated name overwrites the file; if it cannot be opened, nothing is written but the path
    // is still returned.
    const QString folder = QDir::temp().filePath(QStringLiteral("strip-fixtures"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace jpegfixtures
