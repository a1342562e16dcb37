#pragma once

#include <optional>

#include <QImage>
#include <QString>

/// What a JPEG import gives back: the file that was read and the picture made from it. An import
/// that could not decode the file still comes back, with a null Picture; callers treat both an
/// absent import and a null Picture as nothing imported.
struct JpegImport {
    QString File;
    QImage Picture;
    /// The file's pixel size from its header: turned upright on the upload road, as stored on the
    /// preview road.
    int Width = 0;
    int Height = 0;
};

/// The outcome of writing a JPEG: ok, or the reason to show the user.
struct JpegExportResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

/// The picture helpers every window uses: the display scale factor, aspect fit, JPEG import at a
/// preview or upload size with the Exif orientation, scaling, and JPEG export.
namespace ModuleImage {

/// The process-wide display scale factor: 1, or 2 on double-density displays. 1 until a window
/// sets it.
qint64 Retina();
void setRetina(qint64 value);

/// One side of the size that fits a picture of w x h into a box of bw x bh keeping its proportions
/// (enlarging a smaller picture). A side taken from the box comes back exactly as passed.
double getAspectRatioWidth(double w, double h, double bw, double bh);
double getAspectRatioHeight(double w, double h, double bw, double bh);

/// The full pixel size from the JPEG header of the file, or of the import's file when no file is
/// given; 0 when no header can be read. The stored sides, not turned by the orientation.
qint64 imagefileWidth(const JpegImport* importer, const QString& file = QString());
qint64 imagefileHeight(const JpegImport* importer, const QString& file = QString());

/// The one-eighth preview, turned upright by the file's Exif orientation, with the greyscale alert.
/// Empty for an empty file name; a null Picture when the file cannot be decoded.
std::optional<JpegImport> importLowResolutionImage(const QString& file);

/// The picture turned upright for an Exif Orientation value (1 to 8; others leave it as is).
QImage orientUpright(const QImage& picture, int orientation);

/// The upright picture for the file's orientation; warns about a greyscale file unless told not to.
QImage adjustForEXIFRotation(const QString& file, const QImage& picture, int orientation, bool greyscale,
                             bool suppressGreyscaleWarning);

/// The reduction the decoder does for a source whose long side is sourceLongSide when the long side
/// wanted is wantedLongSide: 8, 4, 2, or 0 for none.
int decoderReduction(qint64 sourceLongSide, qint64 wantedLongSide);

/// The file decoded for upload, upright, targetWidth pixels wide: the decoder reduces by 8, 4 or 2
/// as far as it can stay above the wanted size, and its rows are resampled without anti-aliasing as
/// they come, so only the result is held. Empty for an empty file name; a null Picture when the
/// file cannot be decoded within the decode budget or the result would have a side above 32000,
/// and, with the alert "Error 1501 - Out of memory", when the result is beyond the pixel bound.
std::optional<JpegImport> importHighResolutionImage2(const QString& file, qint64 targetWidth);
/// The same, reading the file into `bytes` and decoding into `reuse` where their memory fits (see
/// jpegcodec::decodeResampled), so that a run of imports keeps its large blocks.
std::optional<JpegImport> importHighResolutionImage2(const QString& file, qint64 targetWidth,
                                                     QByteArray& bytes, QImage reuse);

/// The size whose long side is longSide, keeping the picture's proportions (rounded).
QSize scaledSize(QSize picture, qint64 longSide);

/// A copy whose long side is longSide, drawn smoothly; null for a null picture or a side outside
/// 1 to 32000. Out of memory: the alert "Error 1501 - Out of memory" and the given picture.
QImage scaleDown(qint64 longSide, const QImage& picture, bool unused = false);

/// The same without anti-aliasing and without the 32000 limit; null when a side would be 0.
QImage scaleDownFast(qint64 longSide, const QImage& picture, bool unused = false);

/// Writes the picture as a JPEG at quality 90 with the resolution (dots per inch, truncated),
/// through a save file so that a failed write leaves no half file. Transparent parts are laid on
/// white first.
JpegExportResult exportJpegAS(const QImage& picture, const QString& file, double resolution);

} // namespace ModuleImage
