/*
 * Wraps the cipher for stored passwords and finds which screen holds a point or a window. The
 * lookups that take no list use the current screen geometries. ScreenIndex falls back to
 * ScreenIndexOfPoint when two screens hold equal parts of a window.
 */
#include "globals.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "blowfish.h"
#include "constants.h"
#include "textutil.h"

namespace {
QList<QRect> screenRects() {
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}
} // namespace

namespace Globals {

QString PWencryption(const QString& text, const QString& mode) {
    if (text.isEmpty() || mode.isEmpty())
        return QString();
    const QByteArray key(VelboConstants::passwordCipherKey);
    if (equalsIgnoreCase(mode, QStringLiteral("decrypt"))) {
        // Decryption Base64-decodes the text first; a failed decipher gives "".
        const std::optional<QByteArray> plain = blowfishDecrypt(key, base64Decode(text));
        if (!plain)
            return QString();
        const QString decoded = QString::fromUtf8(*plain);
        // A value that is not the text we enciphered must not become a password.
        if (decoded.toUtf8() != *plain)
            return QString();
        return decoded;
    }
    // Not trimmed: the stored password must be the one that signed in, blanks and all.
    if (equalsIgnoreCase(mode, QStringLiteral("encrypt")))
        return base64Lines(blowfishEncrypt(key, text.toUtf8()), 76);
    return QString();
}

qint64 ScreenIndexOfPoint(qint64 x, qint64 y, const QList<QRect>& screens) {
    for (qsizetype n = 0; n < screens.size(); ++n) {
        const QRect& s = screens[n];
        // The right and bottom tests include left + width and top + height, one pixel past
        // QRect::right() and bottom(). A point on a shared edge therefore belongs to the
        // lower-numbered screen.
        if (s.left() <= x && x <= s.left() + s.width() && s.top() <= y && y <= s.top() + s.height())
            return n;
    }
    return -1;
}

qint64 ScreenIndexOfPoint(qint64 x, qint64 y) {
    return ScreenIndexOfPoint(x, y, screenRects());
}

qint64 ScreenIndex(const QRect& window, int frameType, const QList<QRect>& screens) {
    // Example: a 100 by 100 window has an area of 10000 and a threshold of 5001. The first screen
    // holding at least 5001 pixels of it is returned at once; otherwise the screen with the
    // largest overlap wins.
    const qint64 area = qint64(window.width()) * window.height();
    if (window.width() <= 0 || window.height() <= 0 || area <= 0)
        return -1;
    const qint64 threshold = area / 2 + 1;
    qint64 best = -1;
    qint64 bestOverlap = 0;
    std::optional<qint64> pointScreen;
    for (qsizetype n = 0; n < screens.size(); ++n) {
        const QRect& s = screens[n];
        // The window is moved into the screen's coordinates and clipped to 0..width and 0..height.
        // What is left is the part lying on that screen.
        qint64 left = qint64(window.left()) - s.left();
        qint64 top = qint64(window.top()) - s.top();
        qint64 right = left + window.width();
        qint64 bottom = top + window.height();
        left = std::max<qint64>(left, 0);
        top = std::max<qint64>(top, 0);
        right = std::min<qint64>(right, s.width());
        bottom = std::min<qint64>(bottom, s.height());
        if (!(left < right && top < bottom))
            continue;
        const qint64 overlap = (right - left) * (bottom - top);
        if (overlap >= threshold)
            return n;
        if (overlap > bestOverlap) {
            best = n;
            bestOverlap = overlap;
        } else if (overlap == bestOverlap && frameType == 0) {
            if (!pointScreen)
                pointScreen = ScreenIndexOfPoint(window.left() + 10, window.top() + 10, screens);
            if (*pointScreen == n)
                best = n;
        }
    }
    return best;
}

qint64 ScreenIndex(const QWidget* window) {
    // Top-level windows that are not dialogs count as frameType 0; every other widget counts as 1.
    return ScreenIndex(window->frameGeometry(),
                       window->isWindow() && !window->windowFlags().testFlag(Qt::Dialog) ? 0 : 1,
                       screenRects());
}

} // namespace Globals
