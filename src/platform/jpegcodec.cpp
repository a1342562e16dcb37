// The JPEG codec: libjpeg-turbo behind a setjmp error manager, and the Exif orientation from libexif.
#include "jpegcodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <libexif/exif-data.h>

namespace jpegcodec {

namespace {

// QImage::Format_RGB32 is 0xffRRGGBB in native byte order; libjpeg-turbo writes it directly.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE rgb32Space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE rgb32Space = JCS_EXT_XRGB;
#endif

constexpr int exifMarker = JPEG_APP0 + 1;
constexpr unsigned char exifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

/// libjpeg's default fatal handler calls exit(); ours jumps back to the call that started the work.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onFatal(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt scan data, a premature end) are counted but never stop a decode, so a damaged
// file still gives what can be read of it. Nothing is printed.
void onEmit(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

void onOutput(j_common_ptr) {}

void installErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = onFatal;
    manager.pub.emit_message = onEmit;
    manager.pub.output_message = onOutput;
}

/// Owns a decompressor; its setup and all libjpeg calls run inside readInto/decodeInto, whose
/// setjmp catches libjpeg's fatal errors. Only trivially destructible locals live in those
/// functions, so the long jump skips no destructor.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;

    Decompressor() {
        installErrorManager(errors);
        info.err = &errors.pub;
    }
    ~Decompressor() {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

int orientationFromMarkers(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != exifMarker || marker->data_length < sizeof(exifSignature))
            continue;
        if (std::memcmp(marker->data, exifSignature, sizeof(exifSignature)) != 0)
            continue;
        return exifOrientation(
            QByteArray::fromRawData(reinterpret_cast<const char*>(marker->data), int(marker->data_length)));
    }
    return 0;
}

/// Starts a decompress on the bytes and reads the header; false on a fatal error or a header
/// outside the bounds.
bool readInto(Decompressor& d, const QByteArray& data, Header& header) {
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&d.info, exifMarker, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    header.width = int(d.info.image_width);
    header.height = int(d.info.image_height);
    header.components = d.info.num_components;
    header.orientation = orientationFromMarkers(d.info);
    return withinBounds(d.info.image_width, d.info.image_height);
}

/// Adobe's CMYK files store inverted values; others store plain ones.
void cmykRowToRgb32(const unsigned char* in, QRgb* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4) {
        const int c = inverted ? in[0] : 255 - in[0];
        const int m = inverted ? in[1] : 255 - in[1];
        const int y = inverted ? in[2] : 255 - in[2];
        const int k = inverted ? in[3] : 255 - in[3];
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

/// Decodes the rest of a decompress whose header has been read. The picture is allocated in the
/// caller's frame, so a long jump leaves it intact (and empty or partly filled).
bool decodeInto(Decompressor& d, int scaleDenom, QImage& image, std::vector<unsigned char>& rowBuffer) {
    if (setjmp(d.errors.jump))
        return false;
    d.info.scale_num = 1;
    d.info.scale_denom = (scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8) ? scaleDenom : 1;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : rgb32Space;
    jpeg_calc_output_dimensions(&d.info);
    if (d.info.output_width < 1 || d.info.output_height < 1)
        return false;
    image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    if (cmyk)
        rowBuffer.resize(size_t(d.info.output_width) * 4);
    jpeg_start_decompress(&d.info);
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        JSAMPROW row = cmyk ? rowBuffer.data() : image.scanLine(y);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            break;
        if (cmyk)
            cmykRowToRgb32(rowBuffer.data(), reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(),
                           inverted);
    }
    // A premature end leaves rows unread; finishing would only add the same warning.
    if (d.info.output_scanline == d.info.output_height)
        jpeg_finish_decompress(&d.info);
    return true;
}

struct Compressor {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compressor() {
        installErrorManager(errors);
        info.err = &errors.pub;
    }
    ~Compressor() {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

bool encodeInto(Compressor& c, const QImage& rgb32, int quality, int dotsPerInch) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_create_compress(&c.info);
    c.created = true;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    c.info.image_width = JDIMENSION(rgb32.width());
    c.info.image_height = JDIMENSION(rgb32.height());
    c.info.input_components = 4;
    c.info.in_color_space = rgb32Space;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.write_JFIF_header = TRUE;
    c.info.density_unit = 1;
    c.info.X_density = UINT16(dotsPerInch);
    c.info.Y_density = UINT16(dotsPerInch);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(rgb32.constScanLine(int(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

} // namespace

bool withinBounds(qint64 width, qint64 height) {
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

std::optional<Header> readHeader(const QByteArray& data) {
    if (data.isEmpty())
        return std::nullopt;
    Decompressor d;
    Header header;
    if (!readInto(d, data, header))
        return std::nullopt;
    return header;
}

std::optional<Decoded> decode(const QByteArray& data, int scaleDenom) {
    if (data.isEmpty())
        return std::nullopt;
    Decompressor d;
    Decoded result;
    std::vector<unsigned char> rowBuffer;
    if (!readInto(d, data, result.header))
        return std::nullopt;
    if (!decodeInto(d, scaleDenom, result.image, rowBuffer) || result.image.isNull())
        return std::nullopt;
    return result;
}

std::optional<QByteArray> encode(const QImage& image, int quality, int dotsPerInch) {
    if (image.isNull())
        return std::nullopt;
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    if (rgb32.isNull())
        return std::nullopt;
    Compressor c;
    if (!encodeInto(c, rgb32, quality, std::clamp(dotsPerInch, 1, 65535)))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(c.size));
}

int exifOrientation(const QByteArray& app1Payload) {
    using ExifPtr = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;
    ExifPtr exif(exif_data_new(), &exif_data_unref);
    if (!exif)
        return 0;
    // Left on, this option "fixes" the block on load, adding entries the file never had.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(app1Payload.constData()),
                        unsigned(app1Payload.size()));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 0;
    return exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
}

} // namespace jpegcodec
