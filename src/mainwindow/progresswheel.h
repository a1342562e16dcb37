#pragma once

#include <QTimer>
#include <QWidget>

/// The busy wheel: a ring of spokes that turns while it is shown.
class ProgressWheel final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateHost();
    QTimer m_turn;
    int m_step = 0;
};
