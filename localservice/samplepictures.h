#pragma once

#include <vector>

#include <QByteArray>
#include <QSize>

/// Generated spread pictures for sample albums: a colour gradient with the spread's number in big
/// seven-segment digits and a fold line down the middle, so that spreads tell apart at a glance
/// in the strip and in tests. Safe to call from several threads at once.
namespace SamplePictures {

/// A JPEG of the given size showing number.
QByteArray render(int number, QSize size);

/// Renders the numbers first .. first + count - 1 on all cores; element i shows first + i.
std::vector<QByteArray> renderMany(int first, int count, QSize size);

/// The pixel size in a JPEG's frame header, or an invalid size when the bytes are not a JPEG
/// that Qt can read.
QSize jpegSize(const QByteArray& jpeg);

} // namespace SamplePictures
