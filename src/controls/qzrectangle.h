#pragma once

#include <QColor>
#include <QWidget>

/// The themed rectangle on which borderless text fields sit: a filled rectangle with an optional
/// border, whose fill becomes the application's control background colour when it opens.
class QzRectangle : public QWidget {
    Q_OBJECT
public:
    explicit QzRectangle(QWidget* parent = nullptr);

    QColor FillColor() const { return m_fillColor; }
    void setFillColor(const QColor& colour);
    QColor BorderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& colour);
    /// The border's thickness in units, drawn inside the rectangle; 0 draws none.
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QColor m_fillColor = Qt::white;
    QColor m_borderColor = Qt::black;
    int m_borderWidth = 1;
    bool m_opened = false;
};
