#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QWidget>

#include "qzcell.h"

/// The spread strip: a horizontally scrolling row of spread thumbnails that paints only its visible
/// cells. It never changes the album itself: every change goes to the host through an event, and a
/// change the host must confirm happens only when the host's handler returns true.
class ImageBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ImageBrowser(QWidget* parent = nullptr);

    QColor bgColor = QColor(0xEA, 0xEA, 0xEA);
    QColor selectionColor = QColor(0xEA, 0xEA, 0xEA);
    QList<QzCellPtr> cells;
    QList<QzCellPtr> cellsToDraw;
    int cellWidth = 160;
    bool disableDrag = false;
    int dropIndicator = 0;
    int lastClickedIndex = -1;
    int lastSelectedIndex = -1;
    int scrollMax = 0;

    int scrollValue() const { return m_scrollValue; }
    void setScrollValue(int value);

    /// Appends a cell for the spread (always, even without a picture) and redraws.
    void AddSpread(const SpreadPtr& spread);
    void ClearSelection();
    void DeleteCell(int index);
    void drawBuffer();
    void fireCellSelected(const QzCellPtr& cell, int index);
    void scrollToImage(const QzCellPtr& cell, int index);
    /// The index of the first selected cell, or -1.
    int SelectedCell() const;

    // Events whose result means "accepted"; the host sets them.
    std::function<bool(int index, const SpreadPtr& spread)> spreadInserted;
    std::function<bool(int index, const SpreadPtr& spread)> spreadReplaced;
    std::function<bool(int fromIndex, int toIndex)> spreadReordered;

signals:
    void CellSelected(const QzCellPtr& cell);
    void ChangeScroll(int value);
    void ScrollMaxChange(int value);
    void spreadDeleted(int index, const SpreadPtr& spread);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_scrollValue = 0;
};
