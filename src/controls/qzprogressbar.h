#pragma once

#include <QWidget>

/// The application's progress bar: a thin rounded track with a brand-colour fill covering
/// value / Maximum of its width.
class QzProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit QzProgressBar(QWidget* parent = nullptr);

    int Maximum = 100;
    int min = 0;
    int value() const { return m_value; }
    /// Stores the value and repaints at once.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 50;
};
