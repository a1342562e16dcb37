#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

/// Small JPEGs made in the tests: coloured corners, an Exif orientation, greyscale, CMYK, and
/// damaged variants.
namespace jpegfixtures {

constexpr QRgb topLeft = 0xFFFF0000;     // red
constexpr QRgb topRight = 0xFF00FF00;    // green
constexpr QRgb bottomLeft = 0xFF0000FF;  // blue
constexpr QRgb bottomRight = 0xFFFFFF00; // yellow

/// A w x h picture whose four quarters are the four corner colours.
QImage cornerPicture(int width, int height);
/// A colour is near another when each channel is within the tolerance (JPEG is lossy).
bool near(QRgb a, QRgb b, int tolerance = 40);

/// Encodes at quality 95 through the program's codec.
QByteArray jpeg(const QImage& image);
/// The JPEG with an APP1 Exif block right after SOI holding IFD0's Orientation.
QByteArray withOrientation(const QByteArray& jpeg, int orientation);
/// A one-component JPEG.
QByteArray greyscaleJpeg(int width, int height);
/// A four-component JPEG of the picture, as Adobe writes it (inverted values), in CMYK or YCCK.
QByteArray cmykJpeg(const QImage& image, bool ycck, bool progressive = false);
/// A progressive colour JPEG of the picture.
QByteArray progressiveJpeg(const QImage& image);
/// A progressive CMYK JPEG of under a kilobyte whose header declares 3750 x 32000: within the
/// bounds, but its decoder would keep 960 MB of coefficients.
QByteArray tallProgressiveCmykJpeg();
/// The JPEG with the frame header's sides replaced.
QByteArray withFrameSize(QByteArray jpeg, int width, int height);

/// Writes the bytes to a file in the test's temporary folder and returns its path.
QString writeFile(const QString& name, const QByteArray& bytes);

} // namespace jpegfixtures
