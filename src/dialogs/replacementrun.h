#pragma once

#include <future>
#include <optional>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "records.h"

class WindowMainBase;

/// The pictures of the new files as the replacement uploads them, each decoded on a worker thread
/// one row ahead of its use, so that the next file's decode overlaps the current upload's wait for
/// the service. A row is the file at spread width, or a single first or last page at page width
/// laid on a white spread.
class ReplacementPictures final {
public:
    ReplacementPictures(QStringList files, bool padFirst, bool padLast);
    ~ReplacementPictures();
    ReplacementPictures(const ReplacementPictures&) = delete;
    ReplacementPictures& operator=(const ReplacementPictures&) = delete;

    /// The picture of the row; null when its file does not decode. Rows are taken in order.
    QImage take(int row);

    static constexpr qint64 spreadWidth = 2048;
    static constexpr qint64 pageWidth = 1024;

private:
    bool padded(int row) const;
    void prefetch(int row);

    QStringList m_files;
    bool m_padFirst;
    bool m_padLast;
    int m_pending = -1;
    std::future<QImage> m_next;
};

/// What a replacement run did, for its closing message.
struct ReplacementOutcome {
    enum class Kind {
        Done,
        AlbumChanged,      ///< another album became current; the run stopped before its next request
        ReplacementFailed, ///< a spread's upload failed or its file did not decode
        DeletionFailed,    ///< no answer to the deletion of the surplus spreads
        AdditionFailed,    ///< a new spread's upload failed or its file did not decode
        WindowGone,        ///< the main window or the dialog went while a request waited
    };
    Kind kind = Kind::Done;
    int replaced = 0;
    int added = 0;
    int failedPosition = 0; ///< the spread number of the failed replacement

    /// The message that says how far the run got; empty when there is nothing to say.
    QString message(int existing, int files) const;
};
