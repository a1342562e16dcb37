#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

/// The spread-size rule: every spread of an album has one width and one spread height, except that
/// the first and the last may be single pages (about twice as high).
namespace SizeRule {
/// Shown when the album itself breaks the rule.
inline const QString albumInconsistentMessage = QStringLiteral(
    "Not all of your spread layouts are the same size.  You will need to fix this before continuing");
/// Shown when a new picture does not fit the album.
inline const QString sizeMismatchMessage =
    QStringLiteral("The size of this spread is different than the rest of the album.  Please insert a spread "
                   "of the same size");

/// The album's double-page spread height from its pictures' sizes in album order: -1 when the
/// pictures break the rule, 0 when there is nothing to judge against (no spreads, or a picture
/// missing, given as an empty size), otherwise the height.
int albumSpreadHeight(const QList<QSize>& pictureSizes);

/// The album's spread width: that of its first picture, 0 when it has none.
int albumSpreadWidth(const QList<QSize>& pictureSizes);

/// What the rule says about a picture that is inserted at, or replaces the spread at, index.
struct Verdict {
    enum class Kind {
        Accepted,          ///< use the picture as it is
        Padded,            ///< a single first or last page: use `padded` in its place
        AlbumInconsistent, ///< refuse with albumInconsistentMessage
        SizeMismatch,      ///< refuse with sizeMismatchMessage
    };
    Kind kind = Kind::Accepted;
    QImage padded;
};

/// Judges picture against the album's picture sizes. When replacing, albumSizes already holds the
/// new picture's size at index. A picture of another width than the album's is refused, and
/// a single page at either end is padded to the album's width.
Verdict judge(const QList<QSize>& albumSizes, const QImage& picture, int index, bool replacing);

/// A white double page of width x height with page scaled into one half: the right half when the
/// page becomes the first spread, the left half otherwise.
QImage padSinglePage(const QImage& page, int width, int height, bool asFirst);
} // namespace SizeRule
