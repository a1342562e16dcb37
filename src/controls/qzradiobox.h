#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

/// An on/off tick box: an outlined circle, the tick picture while set, and a caption to its right.
/// A click flips `state` and raises valuedChanged; setting `state` from code raises nothing.
class QzRadioBox : public QWidget {
    Q_OBJECT
public:
    explicit QzRadioBox(QWidget* parent = nullptr);

    bool excemptFromBGColorChange = false;

    // Every setter stores the value and repaints at once, also when the value is unchanged.
    bool state() const { return m_state; }
    /// Changes the look only; raises nothing.
    void setState(bool state);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    /// Kept for the layouts; the box paints no background of its own.
    QColor bgcolor() const { return m_bgcolor; }
    void setBgcolor(const QColor& colour);
    /// The colour of the circle and of the caption.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);

signals:
    void valuedChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_state = false;
    bool m_pressed = false;
    QString m_caption;
    QColor m_bgcolor = Qt::black;
    QColor m_textColor = Qt::black;
};
