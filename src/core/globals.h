#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

/// Stateless helpers: the stored-password cipher and the screen lookups.
namespace Globals {
/// mode "encrypt" (ignoring case): enciphers the UTF-8 bytes as they are, Base64 in 76-character lines.
/// mode "decrypt": the reverse; text that does not decipher cleanly gives "". Any other mode gives "".
QString PWencryption(const QString& text, const QString& mode);

/// The screen that holds most of the window, or -1; frameType 0 is a plain document window.
qint64 ScreenIndex(const QRect& window, int frameType, const QList<QRect>& screens);
qint64 ScreenIndex(const QWidget* window);
/// The first screen that contains the point (right and bottom edges included), or -1.
qint64 ScreenIndexOfPoint(qint64 x, qint64 y, const QList<QRect>& screens);
qint64 ScreenIndexOfPoint(qint64 x, qint64 y);
} // namespace Globals
