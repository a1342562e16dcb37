#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

/// One message on a spread.
class comment final {
public:
    QString author; ///< "P" for the photographer
    QString commentstr;
    std::optional<QDateTime> date; ///< absent when the service's date text could not be read
    qint64 id = 0;
    qint64 notifyAlbumID = 0;
    QString notifyAlbumName;
    qint64 notifySpreadOrder = 0;
};

/// A spread's picture. Downloaded spreads keep only their JPEG bytes and are decoded on demand
/// through a small shared cache, so that a long album never holds every spread decoded; a picture
/// made in the program (an import, a padded page, the placeholder) keeps its pixels.
class SpreadPicture final {
public:
    SpreadPicture() = default;
    /// Implicit, so that code can assign a QImage to a spread's pic.
    SpreadPicture(const QImage& image);
    /// A picture of the encoded JPEG bytes; null when they do not decode within the decode budget,
    /// so that a picture which would never draw is not kept.
    static SpreadPicture fromEncoded(const QByteArray& bytes);

    /// What fromEncoded finds out about the bytes, the costly part of it: it touches nothing
    /// shared, so it may run on a worker thread.
    struct Checked {
        QByteArray bytes;
        QSize size;
        QImage eighth; ///< the eighth-size decode that the check made
    };
    /// Empty when the bytes do not decode within the decode budget.
    static std::optional<Checked> check(const QByteArray& bytes);
    /// The picture of bytes that check() accepted; on the main thread.
    static SpreadPicture fromChecked(const Checked& checked);
    /// A picture that shows pixels but reports size: a stand-in whose size is given by something
    /// else (a placeholder drawn smaller than the spread it stands for). image() and reduced()
    /// give pixels as they are; callers that draw it scale to size().
    static SpreadPicture standIn(const QImage& pixels, QSize size);

    bool isNull() const { return !m_data; }
    /// The decoded picture (from the cache when it is still there).
    QImage image() const;
    /// The picture as the decoder reduces it (to 1/8, 1/4 or 1/2), at the smallest of those sizes
    /// whose longer side is still at least longSide; full size when none is. A picture that holds
    /// its pixels gives them. For pictures that are shown much smaller than they are.
    QImage reduced(int longSide) const;
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    /// The encoded bytes of a downloaded picture; empty for one that holds pixels.
    QByteArray encoded() const;

    /// The decode cache's budget in bytes; tests and benchmarks may lower it.
    static void setCacheBudget(qint64 bytes);

private:
    QImage decoded(int reduction) const;

    struct Data;
    std::shared_ptr<const Data> m_data;
};

/// The clock of the comment cache: the current date and time in seconds.
double dateClockSeconds();

/// One double-page picture of an album.
class spread final {
public:
    qint64 albumid = 0;
    bool approved = false;
    double commentAGE = -1; ///< when the comments were last fetched, on the date clock; -1 for never
    /// The last fetch of the comments failed: the comment pane says so beside what is held.
    bool commentFetchFailed = false;
    QList<std::shared_ptr<comment>> comments;
    qint64 height = 0;
    qint64 id = 0; ///< the service's spread id, sent as "spreadnumber"
    bool needsUpdating = false;
    double order = 0; ///< display order, kept equal to the position + 1
    SpreadPicture pic;
    qint64 width = 0;

    /// Whether the held comments must be fetched again: never fetched, or fetched 60 s ago or more.
    bool StaleComments(double now = dateClockSeconds()) const;
};

/// One proofing album of the signed-in photographer.
class album final {
public:
    qint64 adminid = 0;
    bool albumactive = false;
    QString albumdescr;
    qint64 albumid = 0;
    QString albumname;
    bool approved = false;
    bool AOrvaneAlbum = false; ///< made with the sibling design product, so editing is refused
    QString clientemail;
    QString clientname;
    QString clientpasscode;
    QList<std::shared_ptr<spread>> spreads;
};

using AlbumPtr = std::shared_ptr<album>;
using SpreadPtr = std::shared_ptr<spread>;
using CommentPtr = std::shared_ptr<comment>;

/// The service ids of the spreads, in their order; 0 stands for a missing entry.
QList<qint64> spreadIdsOf(const QList<SpreadPtr>& spreads);
