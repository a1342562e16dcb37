/*
 * Renders the button's three state pictures ahead of time and paints whichever one the current
 * state names. DrawButton builds them through drawState, which by ButtonType gives the icon
 * itself, the icon stretched over a colour, or a framed caption face. Setters, showEvent and
 * resizeEvent render again so the pictures follow colour, size and display scale. The mouse
 * handlers only move mstate between "up", "hover" and "down" and ask for a repaint, and a left
 * release over the button raises action. On a scale-2 display the pictures are twice the widget's
 * size and are drawn down into it.
 */
#include "qzbutton.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controlmaker.h"
#include "displayscale.h"
#include "textutil.h"

namespace {
// The corner arc width of the caption face; DrawButton copies it into marcSize before rendering.
constexpr int cornerArc = 5;
const QColor frameOuter(0x11, 0x11, 0x11);
} // namespace

QzButton::QzButton(QWidget* parent) : QWidget(parent) {
    // Sticky buttons turn "up" into "hover" on a plain move, so moves must arrive without a press.
    setMouseTracking(true);
}

// The caption face is filled with this colour first, so all three pictures are rendered again
// before the repaint.
void QzButton::setBGColorForStupidWindoze(const QColor& colour) {
    mBGColorForStupidWindoze = colour;
    DrawButton(true);
    update();
}

void QzButton::setCaption(const QString& caption) {
    mCaption = caption;
    DrawButton(true);
    update();
}

// Rebuilds only the down picture and asks for no repaint, so the change shows at the next paint.
void QzButton::setIconBGColorDown(const QColor& colour) {
    miconBGColorDown = colour;
    mBufferedDown = DrawDown();
}

void QzButton::setIconBGColorHover(const QColor& colour) {
    miconBGColorHover = colour;
    mBufferedHover = DrawHover();
}

// The up picture has no builder of its own, so all three are rendered again; no repaint is asked
// for.
void QzButton::setIconBGColorUp(const QColor& colour) {
    miconBGColorUp = colour;
    DrawButton(true);
}

void QzButton::setSmall(bool small) {
    msmall = small;
    DrawButton(true);
}

// Only picks which ready picture paintEvent draws; nothing is rendered again.
void QzButton::setState(const QString& state) {
    mstate = state;
    update();
}

// Clearing first matters on a zero-size button: DrawButton then returns early, and the null
// pictures leave only the background painted. repaint paints before returning.
void QzButton::forcerefresh() {
    mBufferedDown = QImage();
    mBufferedHover = QImage();
    mBufferedUp = QImage();
    DrawButton(true);
    repaint();
}

// Each setter renders on its own; the final DrawButton and update bring the up picture and the
// screen into line as well.
void QzButton::setAllIconBG(const QColor& colour) {
    setIconBGColorDown(colour);
    setIconBGColorHover(colour);
    setIconBGColorUp(colour);
    DrawButton(true);
    update();
}

QImage QzButton::DrawDown() {
    return drawState({frameOuter, QColor(0x66, 0x66, 0x66), QColor(0x22, 0x22, 0x22),
                      QColor(0xAA, 0xAA, 0xAA), miconBGColorDown});
}

QImage QzButton::DrawHover() {
    return drawState({frameOuter, QColor(0x66, 0x66, 0x66), QColor(0x55, 0x55, 0x55),
                      QColor(0xFF, 0xFF, 0xFF), miconBGColorHover});
}

// On a zero-size button nothing happens, not even the clearing, so earlier pictures stay. An empty
// state becomes "Up", which stateIs matches ignoring case; setState also schedules a repaint.
void QzButton::DrawButton(bool clear) {
    if (width() == 0 || height() == 0)
        return;
    if (clear) {
        mBufferedUp = QImage();
        mBufferedDown = QImage();
        mBufferedHover = QImage();
    }
    if (mstate.isEmpty())
        setState(QStringLiteral("Up"));
    // drawTextFace reads marcSize, so it is set before any picture is drawn.
    marcSize = cornerArc;
    mBufferedUp = drawState({frameOuter, QColor(0x88, 0x88, 0x88), QColor(0x66, 0x66, 0x66),
                             QColor(0xDD, 0xDD, 0xDD), miconBGColorUp});
    // Down before hover, so that an override of DrawDown sees the same order as always.
    mBufferedDown = DrawDown();
    mBufferedHover = DrawHover();
}

QImage QzButton::drawState(const Look& look) {
    if (width() == 0 || height() == 0)
        return QImage();
    // Any ButtonType other than 1 to 3 gives a blank transparent picture, so only the background
    // colour shows.
    switch (ButtonType) {
    case 1:
        // The picture kind shares the icon itself; nothing is copied.
        return currentIcon();
    case 2: {
        // Without an icon the state has no picture, and paintEvent draws only the background.
        if (currentIcon().isNull())
            return QImage();
        QImage picture = newPicture();
        drawIconOnColour(picture, look.iconBackground);
        return picture;
    }
    case 3: {
        QImage picture = newPicture();
        drawTextFace(picture, look);
        return picture;
    }
    default:
        return newPicture();
    }
}

void QzButton::drawIconOnColour(QImage& picture, const QColor& colour) const {
    QPainter p(&picture);
    p.fillRect(picture.rect(), colour);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& icon = currentIcon();
    // The icon is stretched over the whole picture, whatever its proportions.
    p.drawImage(QRectF(picture.rect()), icon, QRectF(icon.rect()));
}

void QzButton::drawTextFace(QImage& picture, const Look& look) const {
    const qreal pw = picture.width();
    const qreal ph = picture.height();
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(picture.rect(), mBGColorForStupidWindoze);
    p.setPen(Qt::NoPen);
    // Corner arcs are given as the arc's width; Qt takes the radius.
    const qreal outerRadius = (marcSize + 2) / 2.0;
    const qreal radius = marcSize / 2.0;
    // Three rounded rectangles nest inwards: the outer one at the edge, the middle band inset by
    // one unit, the face by two.
    p.setBrush(look.outer);
    p.drawRoundedRect(QRectF(0, 0, pw, ph), outerRadius, outerRadius);
    p.setBrush(look.middle);
    // At scale 2 the middle band is one unit shorter at the bottom.
    p.drawRoundedRect(doubleResolution() ? QRectF(1, 1, pw - 2, ph - 3) : QRectF(1, 1, pw - 2, ph - 2),
                      radius, radius);
    p.setBrush(look.face);
    p.drawRoundedRect(QRectF(2, 2, pw - 4, ph - 4), radius, radius);

    // At scale 2 the caption is not simply twice as large: it shows slightly smaller on screen.
    const int size = doubleResolution() ? (msmall ? 18 : 22) : (msmall ? 11 : 14);
    const int baselineAdjustment = msmall ? -2 : -1;
    const QFont font = ControlMaker::textFont(size);
    p.setFont(font);
    p.setPen(look.caption);
    const QFontMetricsF metrics(font);
    const qreal tw = metrics.horizontalAdvance(mCaption);
    const qreal th =
        metrics.boundingRect(QRectF(0, 0, 2.0 * width(), 1e6), Qt::TextWordWrap, mCaption).height();
    // Centred by advance width: a 40-wide caption on an 80-wide picture starts at x = 20. The
    // baseline is the ascent plus half the spare height, one unit lower, then raised by the
    // adjustment.
    const int x = static_cast<int>((pw - tw) / 2);
    const int y = static_cast<int>(metrics.ascent() + (ph - th) / 2 + 1) + baselineAdjustment;
    p.drawText(QPointF(x, y), mCaption);
}

QImage QzButton::newPicture() const {
    // An 80 x 24 button gets a 160 x 48 picture at scale 2, which paintEvent draws back into 80 x
    // 24.
    const int scale = doubleResolution() ? 2 : 1;
    QImage picture(width() * scale, height() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

const QImage& QzButton::currentIcon() const {
    return doubleResolution() ? iconPicturex2 : iconPicture;
}

bool QzButton::doubleResolution() const {
    // Only a scale of exactly 2 selects the doubled pictures and icon; any other scale uses single
    // size.
    return displayScale(this) == 2;
}

bool QzButton::inside(const QPointF& point) const {
    // The right and bottom edges count as inside.
    return point.x() >= 0 && point.x() <= width() && point.y() >= 0 && point.y() <= height();
}

bool QzButton::stateIs(const char* word) const {
    return equalsIgnoreCase(mstate, QString::fromLatin1(word));
}

void QzButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background goes down first so that transparent corners show it, and an unknown state or
    // a null picture leaves only it.
    p.fillRect(rect(), mBGColorForStupidWindoze);
    const QImage* buffer = nullptr;
    if (stateIs("up"))
        buffer = &mBufferedUp;
    else if (stateIs("hover"))
        buffer = &mBufferedHover;
    else if (stateIs("down"))
        buffer = &mBufferedDown;
    if (!buffer || buffer->isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A button that takes no press while its command runs shows it.
    if (!isEnabled())
        p.setOpacity(0.4);
    p.drawImage(QRectF(rect()), *buffer, QRectF(buffer->rect()));
}

void QzButton::mousePressEvent(QMouseEvent* event) {
    // A press by another button or off the widget sets "up" and is ignored, so the parent widget
    // may still handle it.
    if (event->button() != Qt::LeftButton || !inside(event->position())) {
        mstate = QStringLiteral("up");
        update();
        event->ignore();
        return;
    }
    // A plain button goes down; a sticky one flips between down and up at each press.
    if (!sticky)
        mstate = QStringLiteral("down");
    else
        mstate = stateIs("down") ? QStringLiteral("up") : QStringLiteral("down");
    update();
    event->accept();
}

void QzButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release off the button raises nothing and leaves the state as the press set it.
    if (event->button() != Qt::LeftButton || !inside(event->position()))
        return;
    // A plain button returns to hover, since the pointer is still over it; a sticky one keeps the
    // state its press gave.
    if (!sticky)
        mstate = QStringLiteral("hover");
    // The host may close or delete the window from its handler.
    QPointer<QzButton> alive(this);
    emit action();
    if (alive)
        update();
}

void QzButton::mouseMoveEvent(QMouseEvent*) {
    // Plain buttons get hover from enterEvent; a move turns only a sticky button that is up to
    // hover, such as one a press has just flipped up.
    if (sticky && stateIs("up")) {
        mstate = QStringLiteral("hover");
        update();
    }
}

void QzButton::enterEvent(QEnterEvent*) {
    // mouseOver is raised even when a sticky button stays down.
    emit mouseOver();
    if (sticky && stateIs("down"))
        return;
    setCursor(Qt::ArrowCursor);
    mstate = QStringLiteral("hover");
    update();
}

void QzButton::leaveEvent(QEvent*) {
    emit MouseExit();
    // A latched sticky button stays down when the pointer leaves.
    if (sticky && stateIs("down"))
        return;
    mstate = QStringLiteral("up");
    update();
}

void QzButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first rendering at the final size and at the scale of the window that shows the button.
    DrawButton(true);
}

void QzButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Layouts size buttons after they are built; the drawn kinds must follow the new size.
    if (isVisible())
        DrawButton(true);
}
