#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/// The JPEG codec on libjpeg-turbo and libexif: header reads, DCT-scaled decodes that tolerate
/// damaged data, the Exif orientation and quality encodes. Nothing here ends the process on a bad
/// file: libjpeg's fatal errors come back as an empty result.
namespace jpegcodec {

/// Files whose header declares more than this are refused before anything is allocated, so a
/// header of 65000 x 65000 cannot take the machine's memory. 120 Mpx lets the 100-megapixel
/// medium-format cameras through.
constexpr int maxSide = 32000;
constexpr qint64 maxPixels = 120'000'000;

/// What one decode may hold at once: the file's bytes, libjpeg's working memory (for a progressive
/// or multi-scan file, the coefficients of the whole picture) and the picture it makes. A decode
/// that would need more is refused before it allocates, so that with the program around it no
/// decode goes above 512 MB, while a 102-megapixel file still decodes whole.
constexpr qint64 decodeBudget = 448LL * 1024 * 1024;

/// Whether a picture of this size stays within the decode bounds.
bool withinBounds(qint64 width, qint64 height);

/// Whether a 32-bit picture of this size stays within the bounds and one decode's budget.
bool fitsBudget(qint64 width, qint64 height);

/// What the header of a JPEG says, read without decoding.
struct Header {
    int width = 0;
    int height = 0;
    int components = 0;  ///< colour components of the frame; 1 for a greyscale file
    int orientation = 0; ///< Exif Orientation (tag 0x0112 of IFD0); 0 when absent
};

/// Reads the header and the Exif orientation; empty when the data is not a readable JPEG.
std::optional<Header> readHeader(const QByteArray& data);

/// A decoded picture with the header it came from.
struct Decoded {
    QImage image;
    Header header;
};

/// Decodes at 1/scaleDenom of the full size (1, 2, 4 or 8; other values decode at full size).
/// Damaged scan data is tolerated (the rest of the picture comes out grey); a fatal error, a
/// header outside the bounds or a decode beyond the budget give an empty result, before the
/// picture is allocated.
std::optional<Decoded> decode(const QByteArray& data, int scaleDenom);

/// Whether decode(data, 1) gives a picture, found without holding it: the full-size decode fits
/// the budget, and the data decodes at an eighth of the size, which reads every scan for a
/// fraction of the memory. That eighth-size picture, the same as decode(data, 8) gives, goes to
/// eighth when it is given.
bool decodesWhole(const QByteArray& data, QImage* eighth = nullptr);

/// Decodes at 1/scaleDenom and resamples to size without anti-aliasing (each pixel takes the
/// nearest decoded one), turned upright for the Exif orientation: size is the upright size. Rows
/// are resampled as they are decoded, so the decoded picture is never held, only the result.
/// Empty as decode() is, and for a size with a side outside 1 to maxSide. A `reuse` picture of the
/// size in 32-bit RGB that nothing else holds becomes the result, so that a run of decodes keeps
/// one block of memory instead of mapping a new one for each.
std::optional<Decoded> decodeResampled(const QByteArray& data, int scaleDenom, QSize size, int orientation,
                                       QImage reuse = QImage());

/// Encodes an opaque picture as a baseline JPEG with the quality and the density in dots per inch
/// (JFIF density unit 1). Empty when libjpeg refuses the picture.
std::optional<QByteArray> encode(const QImage& image, int quality, int dotsPerInch);

/// The Exif orientation (tag 0x0112 of IFD0) of an APP1 Exif block; 0 when it has none.
int exifOrientation(const QByteArray& app1Payload);

} // namespace jpegcodec
