// The album page's own handlers: the album selector, the spread preview, the comment pane's first
// page, the strip's scroll coupling and mouse wheel, and the album and spread buttons.
#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "app.h"
#include "bundlepictures.h"
#include "commentpage.h"
#include "controlmaker.h"
#include "drawqzpopup.h"
#include "imagebrowser.h"
#include "moduleimage.h"
#include "preferences.h"
#include "progresswheel.h"
#include "system.h"
#include "textutil.h"
#include "weblink.h"
#include "windowmain.h"

namespace {
const QString loadingMessage = QStringLiteral("Downloading album from Velbo...");
const QString missingMessage = QStringLiteral("Spread Not Found");
// The album's spread list did not come, as the strip's placeholder says of a picture.
const QString notLoadedMessage = QStringLiteral("Spread Not Loaded");
const QString deleteSpreadItem = QStringLiteral("Delete Spread");
const QColor messageColour(0x66, 0x66, 0x66);
// The picture fits into the preview less this room around it.
constexpr int roomWidth = 60;
constexpr int roomHeight = 80;
constexpr int badgeLeft = 12;
constexpr int badgeAbove = 9;

/// A message in the preview's text style, centred; its baseline at the middle less half its height.
void drawMessage(QPainter& g, const QString& message) {
    const QFont font = ControlMaker::textFont(ControlMaker::headingText, true);
    g.setFont(font);
    g.setPen(messageColour);
    const QFontMetricsF metrics(font, g.device());
    const double w = g.device()->width();
    const double h = g.device()->height();
    g.drawText(QPointF((w - metrics.horizontalAdvance(message)) / 2, (h - metrics.height()) / 2), message);
}

/// A menu item's text shows "&" as written.
QString menuText(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

void WindowMain::CanvasStylePopup_Paint(QPainter& g) {
    if (currentAlbum)
        drawQzPopup(currentAlbum->albumname, g);
}

bool WindowMain::CanvasStylePopup_MouseDown() {
    // Items carry the album's place in the list, not its name: albums may share a name.
    const QList<AlbumPtr> listed = userAlbums;
    // Nothing to choose from: no menu, and nothing changes.
    if (listed.isEmpty())
        return false;
    QMenu menu;
    for (qsizetype i = 0; i < listed.size(); ++i)
        menu.addAction(menuText(listed[i] ? listed[i]->albumname : QString()))->setData(int(i));
    const QPoint at = CanvasStylePopup->mapToGlobal(QPoint(0, CanvasStylePopup->height()));
    QAction* chosen = popUpMenu(menu, at);
    if (!chosen)
        return false;
    // The list may have been reloaded while the menu was open; the album chosen is the one shown.
    const int picked = chosen->data().toInt();
    const qsizetype index = picked >= 0 && picked < listed.size() ? userAlbums.indexOf(listed[picked]) : -1;
    if (index >= 0)
        selectAlbum(int(index));
    return false;
}

void WindowMain::CanvasPreview_Paint(QPainter& g) {
    if (!ProgressWheel1->isHidden())
        drawMessage(g, loadingMessage);
    const SpreadPtr shown = currentSpread;
    if (shown && !shown->pic.isNull()) {
        const double w0 = g.device()->width();
        const double h0 = g.device()->height();
        const SpreadPicture pic = shown->pic;
        const int w =
            int(ModuleImage::getAspectRatioWidth(pic.width(), pic.height(), w0 - roomWidth, h0 - roomHeight));
        const int h = int(
            ModuleImage::getAspectRatioHeight(pic.width(), pic.height(), w0 - roomWidth, h0 - roomHeight));
        const QPointF corner((w0 - w) / 2, (h0 - h) / 2);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRectF(corner, QSizeF(w, h)), pic.image());
        if (currentAlbum && currentAlbum->AOrvaneAlbum) {
            const QImage badge = loadBundlePicture(QStringLiteral("dravkoicon"));
            g.drawImage(corner + QPointF(badgeLeft, h - badge.height() - badgeAbove), badge);
        }
        return;
    }
    if (currentAlbum && ProgressWheel1->isHidden())
        drawMessage(g, spreadListFailure() ? notLoadedMessage : missingMessage);
}

bool WindowMain::CanvasPreview_MouseDown() {
    return true;
}

void WindowMain::CanvasPreview_MouseUp() {
    if (currentAlbum && currentAlbum->AOrvaneAlbum)
        App::get().AlertDravkoProject();
}

bool WindowMain::CanvasPreview_ConstructContextualMenu(QMenu& base) {
    if (currentAlbum && currentAlbum->AOrvaneAlbum)
        return true;
    base.addAction(deleteSpreadItem);
    return false;
}

bool WindowMain::CanvasPreview_ContextualMenuAction(QAction* chosen) {
    if (chosen && equalsIgnoreCase(chosen->text(), deleteSpreadItem) && currentSpread)
        deleteSpread();
    return false;
}

void WindowMain::HTMLViewer1_Open() {
    HTMLViewer1->document()->setBaseUrl(QUrl::fromLocalFile(App::get().prefs->preferencesFile));
    HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
}

void WindowMain::ImageBrowser1_Open() {
    ImageBrowser1->setFocusPolicy(Qt::StrongFocus);
    ImageBrowser1->setAcceptDrops(true);
    ImageBrowser1->bgColor = QColor(0xEA, 0xEA, 0xEA);
    ImageBrowser1->selectionColor = QColor(0xEA, 0xEA, 0xEA);
    ImageBrowser1->dropIndicator = -1;
    ImageBrowser1->cellWidth = 2 * ImageBrowser1->height();
    ImageBrowser1->drawBuffer();
    ImageBrowser1->repaint();
}

void WindowMain::ImageBrowser1_ScrollMaxChange(int maximum) {
    ScrollBar1->setMaximum(maximum);
    ScrollBar1->setVisible(ScrollBar1->maximum() != 0);
    ScrollBar1->setPageStep(ImageBrowser1->width() - ImageBrowser1->cellWidth);
}

void WindowMain::ImageBrowser1_ChangeScroll(int value) {
    ScrollBar1->setValue(value);
}

void WindowMain::ScrollBar1_ValueChanged() {
    ImageBrowser1->setScrollValue(ScrollBar1->value());
    ImageBrowser1->drawBuffer();
}

bool WindowMain::ImageBrowser1_MouseWheel(int, int, int deltaX, int deltaY) {
    // A sideways step wins, and is left to others as well.
    if (deltaX != 0) {
        ScrollBar1->setValue(ScrollBar1->value() + deltaX);
        return false;
    }
    if (deltaY != 0) {
        ScrollBar1->setValue(ScrollBar1->value() - deltaY);
        return true;
    }
    return false;
}

bool WindowMain::ScrollBar1_MouseWheel(int, int, int, int deltaY) {
    if (deltaY == 0)
        return false;
    ScrollBar1->setValue(ScrollBar1->value() - deltaY);
    return true;
}

void WindowMain::ImageBrowser1_debugging1(const QString&) {}

void WindowMain::QzButtonReplaceSpread3_action() {
    const AlbumPtr shown = currentAlbum;
    std::optional<qint64> albumId;
    if (shown && shown->albumid > 0)
        albumId = shown->albumid;
    openUrl(albumWebLink(userId, albumId));
}

void WindowMain::QzButtonDeleteAlbum_action() {
    deleteAlbum();
}

void WindowMain::QzButtonDeleteSpread_action() {
    deleteSpread();
}
