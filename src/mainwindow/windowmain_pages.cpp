// The page switch: the Albums and New Album tabs, the user label, the brand strip and the
// empty-account placard.
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include "app.h"
#include "bundlepictures.h"
#include "cccreatealbum.h"
#include "controlmaker.h"
#include "qzcyborgbutton.h"
#include "system.h"
#include "weblink.h"
#include "windowmain.h"
#include "windowsettings.h"

namespace {
const QColor labelHover(0xFF, 0xFF, 0xFF);
const QColor labelNormal(0x33, 0x33, 0x33);
const QColor placardText(0xBA, 0xBA, 0xBA);
// The size the placard centres its picture with, whatever the picture's own size.
constexpr double sceneWidth = 525;
constexpr double sceneHeight = 243;

void setTabState(QzCyborgButton* tab, const char* state) {
    tab->state = QLatin1String(state);
    tab->repaint();
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}
} // namespace

void WindowMain::QzButtonAlbums1_Action() {
    setTabState(QzButtonNewAlbum1, "up");
    ShowMainPageStuff(true);
    resizeStuff();
    CCCreateAlbum1->hide();
    showAlbumPage();
}

void WindowMain::showAlbumPage() {
    if (isLoggedInUser && albumListPending)
        LoadUser();
}

void WindowMain::QzButtonNewAlbum1_Action() {
    const bool mayOpen = !userEmail.isEmpty() && !userPass.isEmpty() && LogIntoVelbo(false);
    if (mayOpen) {
        const quint64 session = signInSession;
        // Signed in as another account just now: the page's e-mail signs with its name.
        if (firstname.isEmpty())
            LoadUserName();
        if (closingDown)
            return;
        // Signed out, or in as someone else, while the name was on its way: the click was for an
        // account no longer signed in.
        if (!isLoggedInUser || session != signInSession) {
            setTabState(QzButtonNewAlbum1, "up");
            return;
        }
        ShowMainPageStuff(false);
        resizeStuff();
        CCCreateAlbum1->show();
        CCCreateAlbum1->raise();
        setTabState(QzButtonAlbums1, "up");
        return;
    }
    // Signing in here does not open the page: the user presses the tab again.
    WindowSettings::open(this, userEmail);
    setTabState(QzButtonNewAlbum1, "up");
}

void WindowMain::Rectangle1_Open() {
    QPalette colours = Rectangle1->palette();
    colours.setColor(QPalette::Window, App::get().brandColor);
    Rectangle1->setPalette(colours);
}

void WindowMain::LabelUser_MouseEnter() {
    setTextColour(LabelUser, labelHover);
}

void WindowMain::LabelUser_MouseExit() {
    setTextColour(LabelUser, labelNormal);
}

bool WindowMain::LabelUser_MouseDown() {
    // Claims the press, so that the release comes here.
    return true;
}

void WindowMain::LabelUser_MouseUp() {
    // Also with nobody signed in: this is how a photographer who signed out signs in again.
    WindowSettings::open(this, userEmail, userPass);
}

void WindowMain::Canvas1_Paint(QPainter& g) {
    const double w = g.device()->width();
    const double h = g.device()->height();
    g.fillRect(QRectF(0, 0, w, h), App::get().dayModeColor);
    const double sceneTop = (h - sceneHeight) / 2;
    const QImage scene = loadBundlePicture(QStringLiteral("desertscene"));
    if (!scene.isNull())
        g.drawImage(QPointF((w - sceneWidth) / 2, sceneTop), scene);

    const QFont font = ControlMaker::textFont(ControlMaker::headingText, true);
    g.setFont(font);
    g.setPen(placardText);
    const QString text = QStringLiteral(u"Say there, Pardner - yer Velbo account is lookin\u2019 a little "
                                        u"bare. Why not add an album er two?");
    const double textWidth = QFontMetricsF(font, g.device()).horizontalAdvance(text);
    g.drawText(QPointF((w - textWidth) / 2, sceneTop + sceneHeight + 30), text);
}

void WindowMain::CCCreateAlbum1_cancelled() {
    ShowMainPageStuff(true);
    setTabState(QzButtonNewAlbum1, "up");
    setTabState(QzButtonAlbums1, "down");
    showAlbumPage();
}

void WindowMain::CCCreateAlbum1_created() {
    const qint64 newAlbumId = CCCreateAlbum1->albumid;
    const auto waiting = m_deletion.hold();
    loadAlbums();
    // The album just made, found by its id: the service's list order says nothing about it.
    int shown = userAlbums.isEmpty() ? -1 : 0;
    for (int i = 0; i < userAlbums.size(); ++i)
        if (userAlbums[i]->albumid == newAlbumId)
            shown = i;
    if (shown >= 0)
        openUrl(albumWebLink(userId, userAlbums[shown]->albumid, true));
    else
        currentAlbum.reset();
    ShowMainPageStuff(true);
    setTabState(QzButtonNewAlbum1, "up");
    setTabState(QzButtonAlbums1, "down");
    if (shown >= 0)
        selectAlbum(shown);
}

void WindowMain::CCCreateAlbum1_lockChanged(bool locked) {
    // While the pane creates an album, its page stays on show.
    QzButtonAlbums1->setEnabled(!locked);
    QzButtonNewAlbum1->setEnabled(!locked);
}
