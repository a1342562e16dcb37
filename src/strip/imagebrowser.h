#pragma once

#include <algorithm>
#include <functional>
#include <utility>

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "qzcell.h"

class QDrag;
class QMimeData;
class QWheelEvent;

/// The spread strip: a horizontally scrolling row of spread thumbnails that paints only its visible
/// cells. It never changes the album itself: every change goes to the host through an event, and a
/// change the host must confirm happens only when the host's handler returns true.
class ImageBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ImageBrowser(QWidget* parent = nullptr);

    QColor bgColor = QColor(0xEA, 0xEA, 0xEA);
    QImage buffer; ///< kept for the host; the strip paints straight to the screen
    QList<QzCellPtr> cells;
    QList<QzCellPtr> cellsToDraw;
    int cellWidth = 160; ///< read as at least 1 wherever it divides
    bool disableDrag = false;
    int dropIndex = 0;        ///< the drop target's position in cellsToDraw; -1 for none
    QString dropIndexAction;  ///< "in between", "replace" or empty
    int dropIndexForReal = 0; ///< the drop target's index in cells; -1 for none
    int dropIndicator = 0;    ///< x of the insertion marker; -1 for none
    int lastBufferWidth = 0;
    int lastClickedIndex = -1;
    int lastSelectedIndex = -1;
    int LastX = 0;
    int LastY = 0;
    int scrollMax = 0;
    QColor selectionColor = QColor(0xEA, 0xEA, 0xEA);

    static inline const QString actionInBetween = QStringLiteral("in between");
    static inline const QString actionReplace = QStringLiteral("replace");

    int scrollValue() const { return m_scrollValue; }
    /// Stores the offset; a new value rebuilds the visible list and repaints.
    void setScrollValue(int value);

    /// Appends a cell for the spread (always, even without a picture, so that cell and album
    /// positions stay equal), sizes the cells after its picture and redraws. Nothing for null.
    void AddSpread(const SpreadPtr& spread);
    void AddSpreads(const QList<SpreadPtr>& spreads);
    void ClearSelection();
    /// Removes the cell at index and leaves the cell now at index selected; nothing out of range.
    void DeleteCell(int index);
    /// Rebuilds the visible list from the scroll offset and repaints.
    void drawBuffer();
    void fireCellDeselected(const QzCellPtr& cell, int index);
    void fireCellSelected(const QzCellPtr& cell, int index);
    /// Brings the cell at index into view, through the host's scroll bar when it must scroll.
    void scrollToImage(const QzCellPtr& cell, int index);
    /// The index of the first selected cell, or -1.
    int SelectedCell() const;

    /// Where a cell and its thumbnail stand now, in strip coordinates. Painting and every hit test
    /// use this, so a hit test never reads the geometry of an older paint.
    struct CellLayout {
        QRect cell;
        QRect thumb; ///< empty when the cell has no thumbnail to draw
    };
    CellLayout cellLayout(const QzCell& cell) const;
    /// The first and last index of cells that a paint shows (last < first when none).
    std::pair<int, int> visibleRange() const;
    int effectiveCellWidth() const { return std::max(1, cellWidth); }
    /// Whether a Boolean event is out to the host right now.
    bool waitingForHost() const { return m_hostCalls > 0; }

    /// The drag data of a reorder drag of the cell at index: a type of this program's own, marked
    /// with this strip, and the thumbnail for other applications.
    QMimeData* reorderMimeData(int index) const;

    // Events whose result means "accepted"; the host sets them. Without a handler, false.
    std::function<bool(int index, const SpreadPtr& spread)> spreadInserted;
    std::function<bool(int index, const SpreadPtr& spread)> spreadReplaced;
    std::function<bool(int fromIndex, int toIndex)> spreadReordered;
    /// The strip does not scroll itself on the wheel: the host does, and answers true when it used
    /// the steps (horizontal positive to the right, vertical positive downwards).
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;

    /// A wheel event's steps in that convention: the pixels a touchpad reports, else the wheel's
    /// turn in degrees (15 a notch).
    static QPoint wheelSteps(const QWheelEvent& event);

signals:
    void CellDeselected(const QzCellPtr& cell);
    void CellSelected(const QzCellPtr& cell);
    void ChangeScroll(int value);
    void debugging();
    void debugging1(const QString& message);
    void ImageAdded();
    void ImageAddedProgress(int added, int total);
    void ImageAddedProgressDone();
    void ScrollMaxChange(int value);
    void spreadDeleted(int index, const SpreadPtr& spread);
    void Untitled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    /// Runs a reorder drag that the mouse started; tests replace it, since a real drag blocks.
    virtual void runDrag(QDrag* drag);

private:
    enum class DragKind { None, Files, Reorder };
    struct DragData {
        DragKind kind = DragKind::None;
        QStringList files;
        int sourceIndex = -1;
    };
    DragData readDrag(const QMimeData* mime) const;
    QString dragToken() const;
    /// Whether the drop target fits the cells as they are now, for this kind of drag.
    bool targetFits(const DragData& drag) const;

    int computeScrollMax() const;
    /// The longer side of a cell's thumbnail, in pixels, for a picture of that size.
    qint64 thumbnailSide(QSize picture) const;
    QImage makeThumbnail(const QImage& picture);
    QImage makeThumbnail(const SpreadPicture& picture);
    void renumber();
    void clearTarget();
    void setTarget(const QString& action, int visibleIndex, int realIndex, int indicator);
    bool autoScroll(int x);
    void targetFileDrag(int x);
    void targetReorderDrag(int x, int sourceIndex);
    void dropReorder(int from);
    void dropFiles(const QStringList& files);
    bool replaceFromFile(int index, const QString& file);
    void reportFailedFile(const QString& file, int position);
    bool moveSelection(int step);
    bool ask(const std::function<bool(int, const SpreadPtr&)>& event, int index, const SpreadPtr& spread);
    /// False when a bundle picture the cell needs is missing, which ends the paint.
    bool paintCell(QPainter& painter, QzCell& cell, int visiblePosition, bool overflow);
    void paintDropMarker(QPainter& painter);

    int m_scrollValue = 0;
    int m_hostCalls = 0;
    bool m_gestureClaimed = false;
    bool m_targetLive = false;
    DragData m_drag;
};
