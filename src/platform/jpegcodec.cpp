// The JPEG codec: libjpeg-turbo behind a setjmp error manager, and the Exif orientation from libexif.
#include "jpegcodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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
    jpeg_progress_mgr progress{};
    QByteArray exif; ///< the payload of the first Exif block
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

// A progressive file may hold any number of scans, each a pass over the whole picture; a few bytes
// per scan would keep the decoder busy for minutes. Real encoders write a dozen or so.
constexpr int maxScans = 500;

void onProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > maxScans)
        info->err->error_exit(info);
}

/// Keeps the first Exif block and skips every other APP1 segment. libjpeg's own marker saving would
/// keep them all, as much memory as the file holds. The source is the whole file in memory, so the
/// segment's bytes are all in its buffer (a cut-off one is taken as far as it goes).
boolean onApp1(j_decompress_ptr info) {
    jpeg_source_mgr& source = *info->src;
    if (source.bytes_in_buffer < 2)
        return (*source.fill_input_buffer)(info);
    const size_t length = size_t(source.next_input_byte[0]) << 8 | source.next_input_byte[1];
    const size_t segment = std::min(std::max<size_t>(length, 2), source.bytes_in_buffer);
    auto* d = static_cast<Decompressor*>(info->client_data);
    const auto* payload = reinterpret_cast<const char*>(source.next_input_byte + 2);
    const size_t payloadLength = segment - 2;
    if (d->exif.isEmpty() && payloadLength >= sizeof(exifSignature) &&
        std::memcmp(payload, exifSignature, sizeof(exifSignature)) == 0)
        d->exif = QByteArray(payload, qsizetype(payloadLength));
    source.next_input_byte += segment;
    source.bytes_in_buffer -= segment;
    return TRUE;
}

/// Starts a decompress on the bytes and reads the header; false on a fatal error or a header
/// outside the bounds.
bool readInto(Decompressor& d, const QByteArray& data, Header& header) {
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.progress_monitor = onProgress;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    d.info.client_data = &d;
    jpeg_set_marker_processor(&d.info, exifMarker, onApp1);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    header.width = int(d.info.image_width);
    header.height = int(d.info.image_height);
    header.components = d.info.num_components;
    header.orientation = d.exif.isEmpty() ? 0 : exifOrientation(d.exif);
    return withinBounds(d.info.image_width, d.info.image_height);
}

constexpr qint64 bytesPerPixel = 4;

// Besides the coefficients, the decoder's stages (the main buffer, upsampling, colour conversion)
// keep a few groups of up to 16 full-width rows of each component; 64 rows cover them.
constexpr qint64 pipelineRows = 64;

/// What libjpeg will allocate for the decode: a progressive or multi-scan file keeps the
/// coefficients of every block until its last scan, whatever the output scale.
qint64 workingBytes(jpeg_decompress_struct& info) {
    qint64 bytes = qint64(info.image_width) * info.num_components * pipelineRows;
    if (!jpeg_has_multiple_scans(&info))
        return bytes;
    const auto roundUp = [](qint64 value, qint64 multiple) {
        return (value + multiple - 1) / multiple * multiple;
    };
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

/// Adobe's CMYK files store inverted values; others store plain ones. Converts in place: a CMYK
/// pixel and a 32-bit one take the same four bytes.
void cmykRowToRgb32(unsigned char* row, int width, bool inverted) {
    auto* out = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        const unsigned char* in = row + ptrdiff_t(x) * 4;
        const int c = inverted ? in[0] : 255 - in[0];
        const int m = inverted ? in[1] : 255 - in[1];
        const int y = inverted ? in[2] : 255 - in[2];
        const int k = inverted ? in[3] : 255 - in[3];
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

/// Sets the scale and the output colours, and works out the decoded size. Runs inside the caller's
/// setjmp.
void setUpOutput(Decompressor& d, int scaleDenom) {
    d.info.scale_num = 1;
    d.info.scale_denom = (scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8) ? scaleDenom : 1;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : rgb32Space;
    jpeg_calc_output_dimensions(&d.info);
}

/// Whether the decode, holding heldBytes besides libjpeg's own memory, stays within the budget.
/// libjpeg's memory manager gets the rest of the budget as its cap, so that where the estimate
/// falls short the decoder itself stops.
bool admit(Decompressor& d, qint64 heldBytes) {
    const qint64 working = workingBytes(d.info);
    if (heldBytes < 0 || heldBytes + working > decodeBudget)
        return false;
    d.info.mem->max_memory_to_use = long(decodeBudget - heldBytes);
    return true;
}

bool isCmyk(const jpeg_decompress_struct& info) {
    return info.out_color_space == JCS_CMYK;
}

/// Whether a decode at 1/scaleDenom of a decompress whose header has been read would be admitted.
bool admitsAt(Decompressor& d, qint64 inputBytes, int scaleDenom) {
    if (setjmp(d.errors.jump))
        return false;
    setUpOutput(d, scaleDenom);
    const qint64 outputBytes = qint64(d.info.output_width) * d.info.output_height * bytesPerPixel;
    return d.info.output_width >= 1 && d.info.output_height >= 1 && admit(d, inputBytes + outputBytes);
}

/// Decodes the rest of a decompress whose header has been read, each row straight into the
/// picture. The picture is allocated in the caller's frame, so a long jump leaves it intact (and
/// empty or partly filled).
bool decodeInto(Decompressor& d, qint64 inputBytes, int scaleDenom, QImage& image) {
    if (setjmp(d.errors.jump))
        return false;
    setUpOutput(d, scaleDenom);
    if (d.info.output_width < 1 || d.info.output_height < 1)
        return false;
    const qint64 outputBytes = qint64(d.info.output_width) * d.info.output_height * bytesPerPixel;
    if (!admit(d, inputBytes + outputBytes))
        return false;
    image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    jpeg_start_decompress(&d.info);
    const bool cmyk = isCmyk(d.info);
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = image.scanLine(int(d.info.output_scanline));
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
        if (cmyk)
            cmykRowToRgb32(row, image.width(), inverted);
    }
    // Destroying the decompress ends it; finishing would only read on to the end of the file and
    // could fail a picture that is already whole.
    return true;
}

/// Nearest-neighbour resampling of decoded rows into an upright picture. Rows and columns are
/// counted in the stored orientation; the orientation decides where each resampled row lands.
class Resampler final {
public:
    Resampler(QImage& target, int orientation, int sourceWidth, int sourceHeight)
        : m_bits(reinterpret_cast<QRgb*>(target.bits())), m_stride(target.bytesPerLine() / 4),
          m_orientation(orientation) {
        const bool sideways = orientation >= 5 && orientation <= 8;
        m_width = sideways ? target.height() : target.width();
        m_height = sideways ? target.width() : target.height();
        m_sourceHeight = sourceHeight;
        m_columns.resize(size_t(m_width));
        for (int x = 0; x < m_width; ++x)
            m_columns[size_t(x)] = nearest(x, m_width, sourceWidth);
    }

    /// The row of the resampled picture that comes next, and the decoded row it takes.
    bool done() const { return m_row >= m_height; }
    int wantedSourceRow() const { return nearest(m_row, m_height, m_sourceHeight); }

    void emitRow(const QRgb* source) {
        const Walk walk = walkOf(m_row);
        qsizetype at = walk.start;
        for (const int column : m_columns) {
            m_bits[at] = source[column];
            at += walk.step;
        }
        ++m_row;
    }

private:
    /// Where the first pixel of a resampled row lands, and the distance to the next one.
    struct Walk {
        qsizetype start;
        qsizetype step;
    };

    Walk walkOf(int row) const {
        const int last = m_width - 1;
        const int flipped = m_height - 1 - row;
        switch (m_orientation) {
        case 2:
            return {position(last, row), -1};
        case 3:
            return {position(last, flipped), -1};
        case 4:
            return {position(0, flipped), 1};
        case 5:
            return {position(row, 0), m_stride};
        case 6:
            return {position(flipped, 0), m_stride};
        case 7:
            return {position(flipped, last), -m_stride};
        case 8:
            return {position(row, last), -m_stride};
        default:
            return {position(0, row), 1};
        }
    }

    /// The source index whose centre lies nearest the centre of index i of n, for a source of size.
    static int nearest(qint64 i, qint64 n, qint64 size) { return int((2 * i + 1) * size / (2 * n)); }
    /// Where an upright pixel lies in the target's bits.
    qsizetype position(int uprightX, int uprightY) const { return qsizetype(uprightY) * m_stride + uprightX; }

    QRgb* m_bits;
    qsizetype m_stride;
    int m_orientation;
    int m_width = 0;  ///< of the resampled picture, stored orientation
    int m_height = 0; ///< likewise
    int m_sourceHeight = 0;
    int m_row = 0;
    std::vector<int> m_columns;
};

/// Decodes into one row at a time and resamples each into the picture, which is allocated (like the
/// row and the column table) in the caller's frame.
bool decodeResampledInto(Decompressor& d, qint64 inputBytes, int scaleDenom, QSize size, int orientation,
                         QImage& image, std::vector<unsigned char>& row,
                         std::optional<Resampler>& resampler) {
    if (setjmp(d.errors.jump))
        return false;
    setUpOutput(d, scaleDenom);
    if (d.info.output_width < 1 || d.info.output_height < 1)
        return false;
    const qint64 rowBytes = qint64(d.info.output_width) * bytesPerPixel;
    const qint64 imageBytes = qint64(size.width()) * size.height() * bytesPerPixel;
    const qint64 columnBytes = qint64(std::max(size.width(), size.height())) * qint64(sizeof(int));
    if (!admit(d, inputBytes + imageBytes + rowBytes + columnBytes))
        return false;
    row.resize(size_t(rowBytes));
    // The resampler writes every pixel, so a picture handed in for reuse needs no clearing.
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    resampler.emplace(image, orientation, int(d.info.output_width), int(d.info.output_height));
    jpeg_start_decompress(&d.info);
    const bool cmyk = isCmyk(d.info);
    const bool inverted = d.info.saw_Adobe_marker;
    while (!resampler->done()) {
        const int y = int(d.info.output_scanline);
        JSAMPROW rows = row.data();
        if (y >= int(d.info.output_height) || jpeg_read_scanlines(&d.info, &rows, 1) != 1)
            return false;
        if (resampler->wantedSourceRow() != y)
            continue;
        if (cmyk)
            cmykRowToRgb32(row.data(), int(d.info.output_width), inverted);
        const auto* decoded = reinterpret_cast<const QRgb*>(row.data());
        while (!resampler->done() && resampler->wantedSourceRow() == y)
            resampler->emitRow(decoded);
    }
    // The rows below the last one used are not needed; destroying the decompress ends the decode.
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

bool fitsBudget(qint64 width, qint64 height) {
    return withinBounds(width, height) && width * height * bytesPerPixel <= decodeBudget;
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
    if (!readInto(d, data, result.header))
        return std::nullopt;
    if (!decodeInto(d, data.size(), scaleDenom, result.image) || result.image.isNull())
        return std::nullopt;
    return result;
}

bool decodesWhole(const QByteArray& data, QImage* eighth) {
    constexpr int trialScale = 8;
    if (data.isEmpty())
        return false;
    Decompressor d;
    Header header;
    QImage trial;
    if (!readInto(d, data, header) || !admitsAt(d, data.size(), 1) ||
        !decodeInto(d, data.size(), trialScale, trial))
        return false;
    if (eighth)
        *eighth = trial;
    return true;
}

std::optional<Decoded> decodeResampled(const QByteArray& data, int scaleDenom, QSize size, int orientation,
                                       QImage reuse) {
    if (data.isEmpty() || size.width() < 1 || size.height() < 1 || size.width() > maxSide ||
        size.height() > maxSide)
        return std::nullopt;
    Decompressor d;
    Decoded result;
    if (!readInto(d, data, result.header))
        return std::nullopt;
    result.image = std::move(reuse);
    std::vector<unsigned char> row;
    std::optional<Resampler> resampler;
    if (!decodeResampledInto(d, data.size(), scaleDenom, size, orientation, result.image, row, resampler) ||
        result.image.isNull())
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
