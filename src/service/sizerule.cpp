/*
 * Checks picture sizes against the album rule: one common width, middle spreads of one height, and
 * the two ends at half, equal or double that height, where double may be off by one pixel.
 * albumSpreadHeight derives the reference height, or -1 or 0 as a signal. judge combines it with
 * albumSpreadWidth to accept, refuse or pad a new picture, and padSinglePage builds the padded
 * double page that judge returns. The helpers compare heights as doubles, so exact ratios and
 * odd-pixel doubles both pass.
 */
#include "sizerule.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace {
/// An end spread against the reference height: half, equal, double, or double within one pixel.
bool endFits(double x, double reference) {
    const double ratio = x / reference;
    if (ratio == 0.5 || ratio == 1 || ratio == 2)
        return true;
    // With reference 100, an end 201 high passes through (201-1)/2 and one 199 high through
    // (199+1)/2.
    return (x + 1) / 2 == reference || (x - 1) / 2 == reference;
}

bool pairFits(double a, double b) {
    const double ratio = a / b;
    if (ratio == 0.5 || ratio == 1 || ratio == 2)
        return true;
    if ((a + 1) / 2 == b || (a - 1) / 2 == b)
        return true;
    // With only two spreads, neither is the reference, so the one-pixel tolerance is tried both
    // ways. Heights 100 and 201 pass through the last test, and the result is 100.
    return (b + 1) / 2 == a || (b - 1) / 2 == a;
}
} // namespace

int SizeRule::albumSpreadHeight(const QList<QSize>& sizes) {
    if (sizes.isEmpty() || sizes.first().isEmpty())
        return 0;
    // Album order decides which comes first: a missing picture (nothing to judge) or another width.
    const int width = sizes.first().width();
    // Sizes are checked in album order, so a missing picture before the first width change gives
    // 0, and one after it gives -1.
    for (const QSize& size : sizes) {
        if (size.isEmpty())
            return 0;
        if (size.width() != width)
            return -1;
    }
    if (sizes.size() == 1)
        return sizes.first().height();
    if (sizes.size() == 2) {
        const int a = sizes[0].height();
        const int b = sizes[1].height();
        return pairFits(a, b) ? std::min(a, b) : -1;
    }
    const int first = sizes.first().height();
    const int reference = sizes[1].height();
    const int last = sizes.last().height();
    // Only the middle spreads must match sizes[1] exactly. For heights 200,100,100,200 the middle
    // matches, both ends have ratio 2, and the result is 100.
    for (qsizetype i = 2; i < sizes.size() - 1; ++i) {
        if (sizes[i].height() != reference)
            return -1;
    }
    if (!endFits(first, reference) || !endFits(last, reference))
        return -1;
    // The smallest of the three is returned, so taller single-page ends do not raise the spread
    // height.
    return std::min({first, reference, last});
}

int SizeRule::albumSpreadWidth(const QList<QSize>& sizes) {
    return sizes.isEmpty() ? 0 : sizes.first().width();
}

SizeRule::Verdict SizeRule::judge(const QList<QSize>& albumSizes, const QImage& picture, int index,
                                  bool replacing) {
    Verdict verdict;
    const int height = albumSpreadHeight(albumSizes);
    if (height < 0) {
        verdict.kind = Verdict::Kind::AlbumInconsistent;
        return verdict;
    }
    if (height == 0)
        return verdict;
    const int width = albumSpreadWidth(albumSizes);
    // A lone spread being replaced is the album itself, so there is no other width to match.
    const bool onlySpreadReplaced = replacing && albumSizes.size() == 1;
    if (picture.width() != width && !onlySpreadReplaced) {
        verdict.kind = Verdict::Kind::SizeMismatch;
        return verdict;
    }
    // When replacing, albumSizes already counts the new picture, so the last index is size-1. When
    // inserting, index equal to size appends. With 4 spreads, the end is 4 for an insert and 3 for
    // a replace.
    const int end = replacing ? int(albumSizes.size()) - 1 : int(albumSizes.size());
    const bool atEnd = index == 0 || index == end;
    // With an album height of 1000, a picture 1999 or 2000 high at either end halves and rounds to
    // 1000 and is padded.
    if (atEnd && std::lround(picture.height() / 2.0) == height) {
        verdict.kind = Verdict::Kind::Padded;
        // Index 0 is the first spread, so the page goes into the right half.
        verdict.padded = padSinglePage(picture, width, height, index == 0);
        return verdict;
    }
    // Away from the ends, or when halving does not match, only the exact height is accepted.
    // Accepted is the default kind.
    if (picture.height() != height)
        verdict.kind = Verdict::Kind::SizeMismatch;
    return verdict;
}

QImage SizeRule::padSinglePage(const QImage& page, int width, int height, bool asFirst) {
    QImage padded(width, height, QImage::Format_RGB32);
    // Null when the memory is not there; the caller fails the page.
    if (padded.isNull())
        return padded;
    padded.fill(Qt::white);
    // With an odd width the right half is the wider one: for a width of 2001, the left half is
    // 1000 columns and the right half 1001.
    const int half = width / 2;
    const QRect target = asFirst ? QRect(half, 0, width - half, height) : QRect(0, 0, half, height);
    QPainter painter(&padded);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The page is scaled into the half without keeping its proportions.
    painter.drawImage(target, page, page.rect());
    return padded;
}
