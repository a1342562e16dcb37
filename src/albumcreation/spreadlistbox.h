#pragma once

#include <QImage>
#include <QListWidget>
#include <QStringList>

class QMimeData;

/// The album-creation page's list of spread files: one 90-high row per file with its thumbnail on
/// the left and its name and upright pixel size on the right. Rows are reordered by dragging them
/// inside the list; dropped files are handed to the page, which appends them at the end.
class SpreadListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit SpreadListBox(QWidget* parent = nullptr);

    static constexpr int rowHeight = 90;
    static constexpr int thumbnailColumnWidth = 167;
    static constexpr int textColumnWidth = 140;

    enum Role {
        PathRole = Qt::UserRole, ///< the file's native path (CCCreateAlbum::pathRole)
        SizeTextRole,            ///< "4096x2048px"
        ThumbnailRole,           ///< the upright one-eighth preview (QImage), may be null
    };

    /// Appends a row; the file name is the first text line.
    void appendRow(const QString& path, const QString& sizeText, const QImage& thumbnail);
    QString path(int row) const;
    QString sizeText(int row) const;

    /// Whether the mime data carries files from outside (not a reorder drag of this list).
    static bool carriesFiles(const QMimeData* mime);

signals:
    /// Files were dropped on the list; the page decides what to add.
    void dropObject(const QMimeData* mime);
    /// A key was pressed; the list goes on to handle it itself.
    void keyDown(int key);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
