#pragma once

#include <functional>
#include <future>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

/// The pictures of a list of files as an upload sends them, taken row by row in order. Each file
/// is decoded on a worker thread one row ahead of its use, so that its decode overlaps the upload
/// of the row before it. A row is the file at spread width, or a single first or last page at page
/// width laid on a white spread by the caller's padding. The large blocks, the file's bytes and the
/// picture, are kept from row to row: a picture goes back into use once the caller has let go of it.
class UploadPictures final {
public:
    /// Lays a single page on a white spread, as the first spread (on the right half) or the last.
    /// It runs on the worker thread, so it must touch nothing shared; a null result fails the row.
    using PadPage = std::function<QImage(const QImage& page, bool asFirst)>;

    /// Pads a single page as every upload does: on one half of a white spread, the right half for
    /// the album's first page, the left for its last (SizeRule::padSinglePage at spread width).
    UploadPictures(QStringList files, bool padFirst, bool padLast);
    UploadPictures(QStringList files, bool padFirst, bool padLast, PadPage padPage);
    ~UploadPictures();
    UploadPictures(const UploadPictures&) = delete;
    UploadPictures& operator=(const UploadPictures&) = delete;

    struct Row {
        QImage picture;       ///< null when the row failed
        bool decoded = false; ///< the file decoded: a null picture then means the padding failed
    };

    /// The row's picture. Rows are meant to be taken in order; another row decodes at once.
    Row take(int row);

    static constexpr qint64 spreadWidth = 2048;
    static constexpr qint64 pageWidth = 1024;

private:
    /// What a decode hands back: the row, and the file buffer for the next decode.
    struct Decoded {
        Row row;
        QByteArray bytes;
    };

    bool padded(int row) const;
    void prefetch(int row);
    /// A picture block that nobody but this holds any more, or a null picture.
    QImage spareBlock();
    static Decoded decode(const QString& path, bool pad, bool asFirst, const PadPage& padPage,
                          QByteArray bytes, QImage reuse);

    QStringList m_files;
    bool m_padFirst;
    bool m_padLast;
    PadPage m_padPage;
    int m_pending = -1;
    std::future<Decoded> m_next;
    QByteArray m_bytes;
    /// The pictures handed out lately; their blocks are used again once the caller lets go.
    QList<QImage> m_given;
};
