#pragma once

#include <QColor>
#include <QWidget>

/// The application's progress bar: a thin rounded track with a brand-colour fill covering
/// value / Maximum of its width. The control is transparent around the track unless
/// `overRideBackgroundColor` asks for a background fill.
class QzProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit QzProgressBar(QWidget* parent = nullptr);

    int Maximum = 100;
    /// Not read: the fill always starts at the track's left end.
    int min = 0;
    bool overRideBackgroundColor = false;
    QColor BGColorForStupidWindoze = Qt::black;

    int value() const { return m_value; }
    /// Stores the value as given (no clamping) and repaints at once, also when it is unchanged.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 50;
};
