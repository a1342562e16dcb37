#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

/// A tab of the main window's top bar: a fill colour and a picture chosen by `state`. A click
/// latches "down" and raises `Action`; only the host (or a press outside) takes the tab out of
/// "down". Writing a property does not repaint: the host calls update() or repaint().
class QzCyborgButton : public QWidget {
    Q_OBJECT
public:
    explicit QzCyborgButton(QWidget* parent = nullptr);

    QColor colorDown = Qt::black;
    QColor colorHover = Qt::black;
    QColor colorUp = Qt::black;
    QImage picDown;
    QImage picHover;
    QImage picUp;
    /// "up", "hover" or "down", compared ignoring case; any other word paints black.
    QString state = QStringLiteral("up");

signals:
    void Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool inside(const QPointF& point) const;
    bool stateIs(const char* word) const;
};
