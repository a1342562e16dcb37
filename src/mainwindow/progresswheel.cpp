#include "progresswheel.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
constexpr int turnMilliseconds = 80;
} // namespace

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setInterval(turnMilliseconds);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
    updateHost();
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    // A hidden wheel costs nothing.
    m_turn.stop();
    QWidget::hideEvent(event);
    updateHost();
}

void ProgressWheel::updateHost() {
    // What the host draws around the wheel may say that it turns: a wait's message, say.
    if (QWidget* host = parentWidget())
        host->update();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2 - 1;
    const qreal inner = outer / 2;
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest, the ones behind it fade out.
        const int age = (m_step - i + spokes) % spokes;
        QColor colour(0x55, 0x55, 0x55);
        colour.setAlphaF(1.0 - age / double(spokes));
        p.setPen(QPen(colour, std::max(2.0, side / 12), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.rotate(360.0 / spokes);
    }
}
