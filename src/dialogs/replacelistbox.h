#pragma once

#include <functional>

#include <QImage>
#include <QList>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

/// The list box of the "Replace Spreads" dialog: rows of 90 points in three columns, each row with
/// a text and a tag per column and a picture as its row tag. Its window paints the cells and takes
/// its keys, double-clicks and file drops through the handlers below; with dragging enabled, rows are
/// reordered by dragging them within the list.
class ReplaceListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit ReplaceListBox(QWidget* parent = nullptr);

    static constexpr int rowHeight = 90;
    /// The widths of the first two columns; the third takes the rest.
    void setColumnWidths(int first, int second);
    /// The cell's rectangle within a row's rectangle.
    QRect columnRect(const QRect& row, int column) const;

    void AddRow(const QStringList& texts);
    int LastIndex() const { return count() - 1; }
    int ListCount() const { return count(); }
    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    /// The row's picture; a large one is kept as a copy fitted to what a row can show.
    QImage RowTag(int row) const;
    void setRowTag(int row, const QImage& picture);
    void RemoveRow(int row);
    /// The selected row, or -1.
    int ListIndex() const;
    void setListIndex(int row);
    bool Selected(int row) const;
    /// The index of the top visible row.
    int ScrollPosition() const;
    void setScrollPosition(int row);

    // The window's handlers. A paint handler returns true when it painted the cell completely.
    std::function<bool(QPainter& g, int row, int column, const QRect& cell)> CellBackgroundPaint;
    std::function<bool(QPainter& g, int row, int column, const QRect& cell, int x, int y)> CellTextPaint;
    /// The key's character code (8 for Backspace, 127 for Delete); true when it is consumed.
    std::function<bool(int key)> KeyDown;
    std::function<void()> DoubleClick;
    /// Set to take dropped JPEG files; they come in drag order.
    std::function<void(const QStringList& files)> DropObject;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<int> m_widths{165, 140};
};
