#pragma once

#include <QWidget>

/// An on/off tick box with a caption; a click flips `state` and raises valuedChanged.
class QzRadioBox : public QWidget {
    Q_OBJECT
public:
    explicit QzRadioBox(QWidget* parent = nullptr);

    bool state() const { return m_state; }
    /// Changes the look only; raises nothing.
    void setState(bool state);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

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
};
