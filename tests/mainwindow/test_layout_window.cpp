// The main window's layout: places, locked edges, the page switch, the tabs, the user label, the
// placard, the album selector, the preview, and the strip's scroll bar and wheel.
#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWheelEvent>

#include "bundlepictures.h"
#include "cccreatealbum.h"
#include "controlmaker.h"
#include "endpoints.h"
#include "imagebrowser.h"
#include "opendialog.h"
#include "progresswheel.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "windowfixture.h"
#include "windowsettings.h"

namespace {
// Finds controls by object name under the central widget, measures them in its coordinates, and
// replaces the window's pop-up menus with a recorder.
class WindowLayout : public WindowTest {
protected:
    QWidget* content() const { return window->centralWidget(); }

    // A miss is reported with the control's name as a non-fatal failure and null is returned, so
    // the caller goes on with the next control.
    QWidget* control(const char* name) const {
        auto* found = content()->findChild<QWidget*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Maps the widget's origin into the content's coordinates, so nested controls compare directly
    // with the numbers in the places table.
    QRect placeOf(const QWidget* widget) const {
        return QRect(widget->mapTo(content(), QPoint(0, 0)), widget->size());
    }

    /// Resizes the window by (dw, dh) and waits until its content has the new size.
    bool resizeBy(int dw, int dh) {
        // The target is computed from the content rather than the window, since the window's size
        // also holds the menu bar; the wait returns false if the content never reaches it.
        const QSize wanted = content()->size() + QSize(dw, dh);
        window->resize(window->size() + QSize(dw, dh));
        return testsupport::waitUntil([&] { return content()->size() == wanted; });
    }

    /// An album of the window's own, not on the service.
    AlbumPtr localAlbum(const QString& name, qint64 id) {
        // Only name and id are set and nothing is sent to the service, so tests can show album
        // pages without signing in.
        auto made = std::make_shared<album>();
        made->albumname = name;
        made->albumid = id;
        return made;
    }

    QList<WindowSettings*> signInWindows() const { return window->findChildren<WindowSettings*>(); }

    /// Answers every pop-up menu with the item at `pick` (-1 dismisses) and keeps what it showed.
    void answerMenusWith(int pick) {
        // Each call overwrites menuTexts with the current menu's items and counts one more menu;
        // an out-of-range pick such as -1 returns null, which the tests below treat as a dismissed
        // menu.
        window->popUpMenu = [this, pick](QMenu& menu, const QPoint& at) -> QAction* {
            menuTexts.clear();
            for (QAction* item : menu.actions())
                menuTexts << item->text();
            menuPoint = at;
            ++menusShown;
            return pick >= 0 && pick < menu.actions().size() ? menu.actions()[pick] : nullptr;
        };
    }

    QStringList menuTexts;
    QPoint menuPoint;
    // Counts menus across every call until a test resets it; menuTexts and menuPoint keep only the
    // last menu.
    int menusShown = 0;
};

// widens moves only the right edge by the width change, movesRight moves both edges; growsTaller
// and movesDown do the same for the bottom edge and for both vertical edges.
struct Place {
    const char* name;
    QRect at; ///< in the content area, at 1038 x 634
    bool widens;
    bool movesRight;
    bool growsTaller;
    bool movesDown;
    bool withToolBar = false; ///< re-centred over the preview with the tool bar on every resize
};

// What a wider or taller window does to each control.
const Place places[] = {
    {"Rectangle5", {792, 448, 130, 33}, false, true, false, true},
    {"TextFieldComment", {794, 458, 128, 23}, false, true, false, true},
    {"Rectangle4", {0, 0, 1038, 60}, true, false, false, false},
    {"QzButtonReplaceSpread3", {833, 15, 185, 30}, false, true, false, false},
    {"QzButtonAlbums1", {0, 0, 66, 60}, false, false, false, false},
    {"QzButtonNewAlbum1", {66, 0, 84, 60}, false, false, false, false},
    {"Rectangle1", {0, 60, 1038, 21}, true, false, false, false},
    {"LabelUser", {7, 61, 362, 20}, false, false, false, false},
    {"CanvasPreview", {0, 127, 792, 336}, true, false, true, false},
    {"QzProgressBar1", {59, 473, 709, 8}, true, false, false, true},
    {"LabelProgress", {59, 449, 733, 20}, true, false, false, true},
    {"CanvasTools", {129, 81, 592, 47}, false, false, false, false, true},
    {"CanvasStylePopup", {260, 92, 230, 26}, false, false, false, false, true},
    {"QzButtonEmailClient", {534, 95, 24, 21}, false, false, false, false, true},
    {"QzButtonEditAlbum", {502, 95, 24, 21}, false, false, false, false, true},
    {"QzButtonDeleteAlbum", {566, 95, 24, 21}, false, false, false, false, true},
    {"QzButtonDeleteSpread", {14, 554, 12, 12}, false, false, false, true},
    {"QzButtonAddSpread", {14, 527, 12, 12}, false, false, false, true},
    {"QzButton2", {934, 448, 88, 33}, false, true, false, true},
    {"QzRadioBox1", {917, 96, 105, 20}, false, true, false, false},
    {"Label2", {792, 95, 122, 20}, false, true, false, false},
    {"HTMLViewer1", {792, 120, 230, 313}, false, true, true, false},
    {"ScrollBar1", {39, 619, 983, 15}, true, false, false, true},
    {"ImageBrowser1", {39, 493, 983, 125}, true, false, false, true},
    {"QzButtonreplaceall", {14, 499, 12, 12}, false, false, false, true},
};

TEST_F(WindowLayout, TheWindowsOwnSettings) {
    EXPECT_EQ(window->windowTitle(), "Velbo");
    EXPECT_EQ(content()->size(), QSize(1038, 634));
    EXPECT_EQ(content()->palette().color(QPalette::Window), QColor(0xEA, 0xEA, 0xEA));
    EXPECT_EQ(content()->maximumSize(), QSize(32000, 32000));
    // With a content minimum of 800 x 550 and maximum of 32000 x 32000, the same difference is
    // 32000 − 800 = 31200 by 32000 − 550 = 31450.
    EXPECT_EQ(window->maximumSize() - window->minimumSize(), QSize(31200, 31450))
        << "the window's own bounds differ from the content's by the menu bar alone";
    // A size far below the minimum is clamped, so the content settles at its minimum instead of
    // 100 x 100.
    window->resize(100, 100);
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->size() == QSize(800, 550); }))
        << "the content is at least 800 x 550";
    ASSERT_TRUE(window->menuBar());
    EXPECT_TRUE(window->menuBar()->findChild<QAction*>(QStringLiteral("HelpSoftwareUpdate")));
}

// Checks the start layout, then a window 50 wider, then one resize back to the start width and 50
// taller, so width effects must vanish while height effects apply.
TEST_F(WindowLayout, EveryControlAtItsPlaceFollowsItsLockedEdges) {
    for (const Place& p : places)
        EXPECT_EQ(placeOf(control(p.name)), p.at) << p.name;
    // The tool bar is laid out at 129 but centred over the preview on every resize.
    const auto toolBarShift = [](const Place& p, int previewWidth) {
        // Example: at preview width 842 the shift is (842 − 592) / 2 − 129 = 125 − 129 = −4, and
        // back at 792 it is 100 − 129 = −29, so the tool bar sits at 125 and then 100.
        return p.withToolBar ? (previewWidth - 592) / 2 - 129 : 0;
    };
    const int d = 50;
    ASSERT_TRUE(resizeBy(d, 0));
    for (const Place& p : places) {
        const int shift = toolBarShift(p, 792 + d);
        // Example: Rectangle5 moves right, so 792..922 becomes 842..972 with its width unchanged,
        // while Rectangle4 only widens, keeping x 0 and growing from 1038 to 1088.
        const QRect wanted =
            p.at.adjusted(shift + (p.movesRight ? d : 0), 0, shift + (p.widens || p.movesRight ? d : 0), 0);
        EXPECT_EQ(placeOf(control(p.name)), wanted) << p.name << " after widening";
    }
    ASSERT_TRUE(resizeBy(-d, d));
    for (const Place& p : places) {
        const int shift = toolBarShift(p, 792);
        const QRect wanted =
            p.at.adjusted(shift, p.movesDown ? d : 0, shift, p.growsTaller || p.movesDown ? d : 0);
        EXPECT_EQ(placeOf(control(p.name)), wanted) << p.name << " after growing taller";
    }
}

TEST_F(WindowLayout, ControlsStartWithTheirLooks) {
    EXPECT_EQ(window->LabelUser->text(), "Not Logged In");
    EXPECT_EQ(window->Rectangle1->palette().color(QPalette::Window), App::get().brandColor);
    EXPECT_EQ(window->Rectangle4->palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(window->Label2->text(), "Feedback");
    EXPECT_TRUE(window->Label2->font().bold());
    EXPECT_EQ(window->TextFieldComment->placeholderText(), "Add Comment");
    EXPECT_EQ(window->QzRadioBox1->caption(), "Approve Album");
    EXPECT_EQ(window->QzRadioBox1->bgcolor(), QColor(0xEA, 0xEA, 0xEA));
    EXPECT_EQ(window->QzRadioBox1->textColor(), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(window->QzButtonAlbums1->state, "down");
    EXPECT_EQ(window->QzButtonNewAlbum1->state, "up");
    EXPECT_EQ(window->CanvasStylePopup->toolTip(), "Select Album...");
    {
        // The fixture's window has its update check switched off.
        auto* fresh = new WindowMain;
        // A fresh window is built because the fixture's has its update check off; it should wait
        // for one 2000 ms shot.
        EXPECT_EQ(fresh->TimerDelaySoftwareUpdate.mode(), Timer::Mode::Single);
        EXPECT_EQ(fresh->TimerDelaySoftwareUpdate.period(), 2000);
        delete fresh;
        // The fixture's window is put back into app.wm after the fresh one is deleted, so later
        // calls through the app reach a live window.
        app.wm = window;
    }
    EXPECT_TRUE(window->HTMLViewer1->toHtml().contains("#f2f2f2", Qt::CaseInsensitive));

    // Picture buttons, with the add and delete art named the other way round.
    const struct {
        QzButton* button;
        const char* picture;
        const char* tip;
    } buttons[] = {
        {window->QzButtonReplaceSpread3, "velbologo", "View Online"},
        {window->QzButtonAddSpread, "spreadnavdelete", "Add spread to album"},
        {window->QzButtonDeleteSpread, "spreadnavadd", "Delete current spread from album"},
        {window->QzButtonreplaceall, "spreadnavreplaceall", "Replace all spreads in current album"},
        {window->QzButton2, "greysend", "Send a comment to your client"},
        {window->QzButtonDeleteAlbum, "albumnavdelete", "Delete current album"},
        {window->QzButtonEmailClient, "albumnavemail", "Email your client with album details"},
        {window->QzButtonEditAlbum, "albumnavedit", "Edit album details"},
    };
    // The picture name labels each failure, since the buttons have no other readable identity in
    // this table.
    for (const auto& each : buttons) {
        EXPECT_EQ(each.button->ButtonType, 1) << each.picture;
        EXPECT_EQ(each.button->iconPicture, loadBundlePicture(QLatin1String(each.picture))) << each.picture;
        EXPECT_EQ(each.button->toolTip(), each.tip);
    }
}

// Open registers the window with the app and the create pane, centres it on the primary screen,
// places the pane and placard below the top bars at y 81, and with no stored credentials opens one
// sign-in window.
TEST_F(WindowLayout, OpeningPlacesThePagesAndRecentres) {
    window->Open();
    EXPECT_EQ(App::get().wm, window);
    EXPECT_EQ(window->CCCreateAlbum1->wm, window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Each half is computed in floating point and truncated by int, so an odd leftover loses its
    // half pixel towards zero.
    EXPECT_EQ(window->pos(), QPoint(screen.left() + int((screen.width() - window->width()) / 2.0),
                                    screen.top() + int((screen.height() - window->height()) / 2.0)));
    EXPECT_EQ(placeOf(window->CCCreateAlbum1), QRect(0, 81, 1038, 553));
    EXPECT_EQ(placeOf(window->Canvas1), QRect(0, 81, 1038, 553));
    ASSERT_EQ(signInWindows().size(), 1) << "nobody stored: the sign-in window asks";

    // resizeStuff recentres the tool bar over the 792-wide preview: (792 − 592) / 2 = 100.
    window->resizeStuff();
    CCCreateAlbum* pane = window->CCCreateAlbum1;
    EXPECT_EQ(window->CanvasTools->x(), 100);
    EXPECT_EQ(placeOf(window->ProgressWheel1).topLeft(), QPoint(380, 230));
    EXPECT_EQ(pane->Canvas1->x(), 202);
    EXPECT_EQ(pane->CanvasDrop->mapTo(pane, QPoint(0, 0)).y(), 204);
    EXPECT_EQ(pane->LabelDropHere->mapTo(pane, QPoint(0, 0)).y(), 298);

    // The halves are truncated, and the pane and placard follow the window from now on.
    ASSERT_TRUE(resizeBy(1, 0));
    EXPECT_EQ(window->CanvasTools->x(), 100);
    ASSERT_TRUE(resizeBy(1, 100));
    EXPECT_EQ(window->CanvasTools->x(), 101);
    EXPECT_EQ(placeOf(window->ProgressWheel1).topLeft(), QPoint(381, 280));
    EXPECT_EQ(pane->Canvas1->x(), 203);
    // The placard now follows the window: 1038 + 2 = 1040 wide and 553 + 100 = 653 tall.
    EXPECT_EQ(placeOf(window->Canvas1), QRect(0, 81, 1040, 653));
}

// A size set before the first show must also recentre: the content is 1038 + 162 = 1200 by 634 +
// 166 = 800, the preview 792 + 162 = 954 by 336 + 166 = 502, and the tool bar (954 − 592) / 2 =
// 181.
TEST_F(WindowLayout, ASizeGivenBeforeTheWindowShowsRecentresToo) {
    delete window;
    window = new WindowMain;
    window->resize(window->size() + QSize(162, 166));
    window->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->size() == QSize(1200, 800); }));
    EXPECT_EQ(window->CanvasPreview->size(), QSize(954, 502));
    EXPECT_EQ(window->CanvasTools->x(), 181);
    EXPECT_EQ(placeOf(window->ProgressWheel1).topLeft(), QPoint(461, 313));
}

TEST_F(WindowLayout, ThePageSwitchShowsTheAlbumPageThePlacardOrNeither) {
    // Every control of the album page; all must be shown or hidden together by ShowMainPageStuff.
    const QList<QWidget*> page = {
        window->QzButton2,           window->CanvasTools,          window->QzButtonEditAlbum,
        window->QzButtonEmailClient, window->QzButtonDeleteAlbum,  window->HTMLViewer1,
        window->ImageBrowser1,       window->ScrollBar1,           window->Label2,
        window->QzRadioBox1,         window->Rectangle5,           window->TextFieldComment,
        window->QzButtonAddSpread,   window->QzButtonDeleteSpread, window->CanvasPreview,
        window->QzButtonreplaceall};
    // Showing with albums gives the album page and keeps the progress; showing without albums
    // gives the placard and hides the progress; hiding gives neither and also hides the progress.
    const struct {
        bool haveAlbums;
        bool show;
        bool albumPage;
        bool placard;
        bool progressKept;
    } cases[] = {
        {true, true, true, false, true},
        {false, true, false, true, false},
        {true, false, false, false, false},
        {false, false, false, false, false},
    };
    for (const auto& c : cases) {
        window->userAlbums.clear();
        if (c.haveAlbums)
            window->userAlbums << localAlbum("Beach", 1);
        // The progress controls are shown before every case, so each case starts alike and a hide
        // by ShowMainPageStuff can be seen.
        window->QzProgressBar1->show();
        window->LabelProgress->show();
        window->ProgressWheel1->show();
        window->ShowMainPageStuff(c.show);
        for (QWidget* each : page)
            EXPECT_EQ(each->isVisible(), c.albumPage) << each->objectName().toStdString() << " " << c.show;
        EXPECT_EQ(window->Canvas1->isVisible(), c.placard) << c.show;
        // isHidden tests the widget's own flag, so the result holds even while a parent page is
        // hidden, unlike isVisible.
        EXPECT_EQ(!window->QzProgressBar1->isHidden(), c.progressKept);
        EXPECT_EQ(!window->LabelProgress->isHidden(), c.progressKept);
        EXPECT_FALSE(window->ProgressWheel1->isHidden()) << "the wheel goes with the preview";
    }
}

TEST_F(WindowLayout, NewAlbumTabAsksForTheSignInUnlessSignedIn) {
    const struct {
        const char* email;
        const char* password;
        const char* shownEmail;
    } refused[] = {{"", "", ""}, {"someone@velbo.test", "", "someone@velbo.test"}};
    // Both refusals, no email and no password or an email alone, must open exactly one sign-in
    // window filled with the email and an empty password, leave the tabs as they were and keep the
    // create pane hidden.
    for (const auto& c : refused) {
        window->userEmail = QLatin1String(c.email);
        window->userPass = QLatin1String(c.password);
        QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
        const QList<WindowSettings*> asked = signInWindows();
        ASSERT_EQ(asked.size(), 1) << c.email;
        EXPECT_EQ(asked[0]->TextField1->text(), c.shownEmail);
        EXPECT_EQ(asked[0]->TextField2->text(), "");
        EXPECT_EQ(window->QzButtonNewAlbum1->state, "up");
        EXPECT_EQ(window->QzButtonAlbums1->state, "down");
        EXPECT_TRUE(window->CCCreateAlbum1->isHidden());
        // The window is deleted so the next case's count starts from zero.
        delete asked[0];
    }
    EXPECT_TRUE(service.requests().empty()) << "no request without both credentials";

    // Signed in and loaded, the tab switches to the create pane and hides both the placard and the
    // preview.
    ASSERT_TRUE(signIn());
    window->LoadUser();
    QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
    EXPECT_TRUE(signInWindows().isEmpty());
    EXPECT_TRUE(window->CCCreateAlbum1->isVisible());
    EXPECT_FALSE(window->Canvas1->isVisible());
    EXPECT_FALSE(window->CanvasPreview->isVisible());
    EXPECT_EQ(window->QzButtonNewAlbum1->state, "down");
    EXPECT_EQ(window->QzButtonAlbums1->state, "up");

    QTest::mouseClick(window->QzButtonAlbums1, Qt::LeftButton);
    EXPECT_TRUE(window->CCCreateAlbum1->isHidden());
    EXPECT_EQ(window->QzButtonNewAlbum1->state, "up");
    EXPECT_EQ(window->QzButtonAlbums1->state, "down");
    EXPECT_TRUE(window->CanvasPreview->isVisible()) << "the account has albums";
    EXPECT_FALSE(window->Canvas1->isVisible());
    // Waits for the loading begun by the sign-in to end before the fixture is torn down.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
}

TEST_F(WindowLayout, TheUserLabelHighlightsAndOpensTheSignInWithBothFields) {
    const QPointF inside(5, 5);
    // The enter event is sent straight to the label, so no real pointer has to move; white on
    // entering, 333333 on leaving.
    QEnterEvent enter(inside, inside, window->LabelUser->mapToGlobal(inside));
    QApplication::sendEvent(window->LabelUser, &enter);
    EXPECT_EQ(window->LabelUser->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window->LabelUser, &leave);
    EXPECT_EQ(window->LabelUser->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));

    // After Logoff the label still opens the sign-in, filled from userEmail and userPass, password
    // included.
    window->Logoff();
    window->userEmail = QStringLiteral("back@velbo.test");
    window->userPass = QStringLiteral("again");
    QTest::mouseClick(window->LabelUser, Qt::LeftButton);
    const QList<WindowSettings*> asked = signInWindows();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0]->TextField1->text(), "back@velbo.test");
    EXPECT_EQ(asked[0]->TextField2->text(), "again");
}

TEST_F(WindowLayout, ThePlacardCentresTheSceneAndItsLine) {
    window->userAlbums.clear();
    // With no albums Open shows the placard; its corners, two pixels in, are the day mode colour.
    window->Open();
    ASSERT_TRUE(window->Canvas1->isVisible());
    const QImage shot = window->Canvas1->grab().toImage();
    const int w = shot.width();
    const int h = shot.height();
    EXPECT_EQ(shot.pixelColor(2, 2), App::get().dayModeColor);
    EXPECT_EQ(shot.pixelColor(w - 3, h - 3), App::get().dayModeColor);

    const QImage scene = loadBundlePicture(QStringLiteral("desertscene"));
    // The scene, 525 x 243, is centred in the placard, and its middle pixel must match the bundle
    // picture's.
    const QPoint sceneAt((w - 525) / 2, (h - 243) / 2);
    const QPoint probe(scene.width() / 2, scene.height() / 2);
    EXPECT_EQ(shot.pixelColor(sceneAt + probe).rgb(), scene.pixelColor(probe).rgb());

    // The line is drawn in BABABA just above its baseline, 30 below the scene, centred.
    const int baseline = sceneAt.y() + 243 + 30;
    // Scans the 15 rows ending at the baseline for pixels of exactly BABABA, keeping the leftmost
    // and rightmost; other shades are not counted.
    int left = w;
    int right = -1;
    for (int y = baseline - 14; y <= baseline; ++y) {
        for (int x = 0; x < w; ++x) {
            if (shot.pixelColor(x, y).rgb() == QColor(0xBA, 0xBA, 0xBA).rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right) << "no text in the placard's colour at its baseline";
    // The text's midpoint lies within 3 pixels of the placard's centre, and a span over 300 pixels
    // means it was not wrapped into narrower lines.
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 3.0);
    EXPECT_GT(right - left, 300) << "one line, not wrapped";
}

// With no albums a click shows no menu and leaves no current album; after sign-in three albums are
// renamed to two names differing only in case and one containing an ampersand.
TEST_F(WindowLayout, TheSelectorMakesCurrentExactlyTheAlbumPicked) {
    answerMenusWith(0);
    QTest::mouseClick(window->CanvasStylePopup, Qt::LeftButton);
    EXPECT_EQ(menusShown, 0) << "no albums, no menu";
    EXPECT_FALSE(window->currentAlbum);

    ASSERT_TRUE(signIn());
    window->loadAlbums();
    ASSERT_GE(window->userAlbums.size(), 3);
    window->userAlbums[0]->albumname = QStringLiteral("Beach");
    window->userAlbums[1]->albumname = QStringLiteral("BEACH");
    window->userAlbums[2]->albumname = QStringLiteral("Tom & Jerry");
    window->currentAlbum = window->userAlbums[2];

    answerMenusWith(-1);
    QTest::mouseClick(window->CanvasStylePopup, Qt::LeftButton);
    ASSERT_EQ(menusShown, 1);
    // The menu opens at the selector's lower-left corner, 26 being its height in the places table,
    // in global coordinates.
    EXPECT_EQ(menuPoint, window->CanvasStylePopup->mapToGlobal(QPoint(0, 26)));
    EXPECT_EQ(menuTexts.size(), window->userAlbums.size());
    EXPECT_EQ(menuTexts[2], "Tom && Jerry") << "a menu shows && as one &";
    EXPECT_EQ(window->currentAlbum, window->userAlbums[2]) << "dismissed: nothing changes";
    EXPECT_TRUE(service.requestsTo(Endpoints::spreads).empty());

    answerMenusWith(0);
    QTest::mouseClick(window->CanvasStylePopup, Qt::LeftButton);
    // Picking index 0 makes userAlbums[0] current although userAlbums[1] differs only in case, and
    // starts exactly one spreads request.
    EXPECT_EQ(window->currentAlbum, window->userAlbums[0]) << "the first of two equal names";
    EXPECT_EQ(service.requestsTo(Endpoints::spreads).size(), 1u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
}

// A 4000 x 2000 spread is drawn at 512 x 256, 40 from the top and (792 − 512) / 2 = 140 from the
// left, so it spans x 140..651 and y 40..295.
TEST_F(WindowLayout, ThePreviewFitsTheSpreadAndCentresIt) {
    window->userAlbums << localAlbum("Beach", 1);
    window->ShowMainPageStuff(true);
    window->currentAlbum = window->userAlbums[0];
    auto shown = std::make_shared<spread>();
    QImage red(4000, 2000, QImage::Format_RGB32);
    red.fill(Qt::red);
    shown->pic = red;
    window->currentSpread = shown;
    ASSERT_EQ(window->CanvasPreview->size(), QSize(792, 336));
    QImage shot = window->CanvasPreview->grab().toImage();
    const auto isRed = [&](int x, int y) { return shot.pixelColor(x, y) == QColor(Qt::red); };
    // Each edge is checked on its last red pixel and the one just outside it.
    EXPECT_TRUE(isRed(140, 40));
    EXPECT_TRUE(isRed(651, 295));
    EXPECT_FALSE(isRed(139, 40));
    EXPECT_FALSE(isRed(140, 39));
    EXPECT_FALSE(isRed(652, 295));
    EXPECT_FALSE(isRed(651, 296));

    // The Dravko badge, inside the spread's lower-left corner.
    window->currentAlbum->AOrvaneAlbum = true;
    shot = window->CanvasPreview->grab().toImage();
    const QImage badge = loadBundlePicture(QStringLiteral("dravkoicon"));
    const QPoint badgeAt(140 + 12, 40 + 256 - badge.height() - 9);
    int checked = 0;
    for (int y = 0; y < badge.height(); ++y) {
        for (int x = 0; x < badge.width(); ++x) {
            const QColor c = badge.pixelColor(x, y);
            // Only fully opaque badge pixels are compared, since the others mix with the spread
            // below.
            if (c.alpha() != 255)
                continue;
            EXPECT_EQ(shot.pixelColor(badgeAt + QPoint(x, y)).rgb(), c.rgb());
            ++checked;
        }
    }
    // At least one pixel must have been compared, or the loop would pass on a fully transparent
    // badge.
    EXPECT_GT(checked, 0);
}

TEST_F(WindowLayout, ThePreviewSaysWhyItShowsNoSpread) {
    window->userAlbums << localAlbum("Beach", 1);
    window->ShowMainPageStuff(true);
    // The width of the grey text drawn, or 0 for none.
    const auto messageWidth = [&] { return greyInkWidth(window->CanvasPreview->grab().toImage()); };
    const QFontMetrics metrics(ControlMaker::textFont(ControlMaker::headingText, true));
    // No current album draws no text; with one but no spread it says Spread Not Found, and with
    // the wheel showing it says the album is downloading, each within 8 pixels of the measured
    // width.
    EXPECT_EQ(messageWidth(), 0) << "no album, nothing drawn";
    window->currentAlbum = window->userAlbums[0];
    EXPECT_NEAR(messageWidth(), metrics.horizontalAdvance("Spread Not Found"), 8);
    window->ProgressWheel1->show();
    EXPECT_NEAR(messageWidth(), metrics.horizontalAdvance("Downloading album from Velbo..."), 8);
}

TEST_F(WindowLayout, ThePreviewsClickAndMenuDependOnDravko) {
    window->userAlbums << localAlbum("Beach", 1);
    window->ShowMainPageStuff(true);
    window->currentAlbum = window->userAlbums[0];
    window->currentSpread = std::make_shared<spread>();
    answerMenusWith(0);
    const auto contextClick = [&] {
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    window->CanvasPreview->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(window->CanvasPreview, &menuEvent);
    };

    // Without the Dravko flag a left click shows nothing, and the context menu holds only Delete
    // Spread, which answerMenusWith(0) picks.
    QTest::mouseClick(window->CanvasPreview, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    contextClick();
    EXPECT_EQ(menuTexts, QStringList{"Delete Spread"});
    EXPECT_EQ(beeps, 1) << "Delete Spread ran deleteSpread, which finds no selected cell";

    window->currentAlbum->AOrvaneAlbum = true;
    // The count is reset so the zero below covers only this click: with the flag no menu opens,
    // and a left click gives one Dravko message.
    menusShown = 0;
    contextClick();
    EXPECT_EQ(menusShown, 0);
    QTest::mouseClick(window->CanvasPreview, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("This album was loaded using Dravko"));
}

// From 40 a vertical step lowers the value by dy and is used; any sideways part refuses the whole
// step and leaves the value; dy 0 is not used; at 0 the value is clamped but the step is still
// used; the scroll bar follows the same rule.
TEST_F(WindowLayout, TheWheelsMoveTheScrollBarByOneUnitAStep) {
    window->ScrollBar1->setRange(0, 1000);
    const struct {
        bool overStrip;
        int start;
        int dx;
        int dy;
        int value;
        bool used;
    } cases[] = {
        {true, 40, 0, 3, 37, true},  {true, 40, 0, -3, 43, true},  {true, 40, 5, 0, 45, false},
        {true, 40, 5, 3, 45, false}, {true, 40, 0, 0, 40, false},  {true, 0, 0, 3, 0, true},
        {false, 40, 0, 3, 37, true}, {false, 40, 5, 0, 40, false},
    };
    for (const auto& c : cases) {
        window->ScrollBar1->setValue(c.start);
        const bool used = c.overStrip ? window->ImageBrowser1_MouseWheel(1, 1, c.dx, c.dy)
                                      : window->ScrollBar1_MouseWheel(1, 1, c.dx, c.dy);
        EXPECT_EQ(window->ScrollBar1->value(), c.value) << c.overStrip << " " << c.dx << "," << c.dy;
        EXPECT_EQ(used, c.used) << c.overStrip << " " << c.dx << "," << c.dy;
        EXPECT_EQ(window->ImageBrowser1->scrollValue(), c.value) << "the strip follows the bar";
    }

    // Real wheel events: three degrees-per-eight steps towards the user over the strip, and a
    // sideways turn over the scroll bar, which the bar must not act on by itself.
    window->ScrollBar1->setValue(40);
    // A turn towards the user over the strip ends at 37, like the dy 3 case above, and the event
    // is accepted.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -24), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->ImageBrowser1, &down);
    EXPECT_EQ(window->ScrollBar1->value(), 37);
    EXPECT_TRUE(down.isAccepted());
    // A sideways turn of −120 over the scroll bar leaves 37, so neither the window nor the bar
    // itself moves it.
    QWheelEvent sideways(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->ScrollBar1, &sideways);
    EXPECT_EQ(window->ScrollBar1->value(), 37);
}

TEST_F(WindowLayout, TheStripSetsTheScrollBarsRangeAndPageStep) {
    EXPECT_EQ(window->ImageBrowser1->cellWidth, 250);
    EXPECT_EQ(window->ImageBrowser1->dropIndicator, -1);
    // A maximum of 500 shows the bar with a page step of 733.
    window->ImageBrowser1_ScrollMaxChange(500);
    EXPECT_EQ(window->ScrollBar1->maximum(), 500);
    EXPECT_FALSE(window->ScrollBar1->isHidden());
    EXPECT_EQ(window->ScrollBar1->pageStep(), 733);

    // A value past the maximum is clamped to 500, and the strip takes the same value.
    window->ImageBrowser1_ChangeScroll(900);
    EXPECT_EQ(window->ScrollBar1->value(), 500);
    EXPECT_EQ(window->ImageBrowser1->scrollValue(), 500);

    // A maximum of 0 hides the bar and sets the strip back to 0.
    window->ImageBrowser1_ScrollMaxChange(0);
    EXPECT_EQ(window->ScrollBar1->maximum(), 0);
    EXPECT_TRUE(window->ScrollBar1->isHidden());
    EXPECT_EQ(window->ImageBrowser1->scrollValue(), 0) << "a shrinking range scrolls the strip back";
}

TEST_F(WindowLayout, ViewOnlineOpensTheCurrentAlbumsPage) {
    QStringList opened;
    setOpenUrlHandler([&](const QString& url) { opened << url; });
    // Ids appear in the URL as upper-case hex: user 0x1A gives ?c=1A, and a current album 0x2B
    // adds &a=2B.
    window->userId = 0x1A;
    QTest::mouseClick(window->QzButtonReplaceSpread3, Qt::LeftButton);
    window->currentAlbum = localAlbum("Beach", 0x2B);
    QTest::mouseClick(window->QzButtonReplaceSpread3, Qt::LeftButton);
    setOpenUrlHandler({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith("?c=1A")) << opened[0].toStdString();
    EXPECT_TRUE(opened[1].endsWith("?c=1A&a=2B")) << opened[1].toStdString();
}

TEST_F(WindowLayout, TheDeleteButtonsRunTheirOperations) {
    // With nothing selected, deleting an album gives one message and deleting a spread only beeps;
    // neither sends a request.
    QTest::mouseClick(window->QzButtonDeleteAlbum, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Please select an album first"});
    QTest::mouseClick(window->QzButtonDeleteSpread, Qt::LeftButton);
    EXPECT_EQ(beeps, 1) << "no spread to delete";
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(WindowLayout, FileLogoutLeavesThePlacardAndTheLabelOpensTheSignIn) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    ASSERT_TRUE(window->CanvasPreview->isVisible());
    QAction* logout = window->menuBar()->findChild<QAction*>(QStringLiteral("FileLogout"));
    ASSERT_TRUE(logout);
    // Logging out through the menu action shows the placard, hides the preview, resets the label
    // and stops loading.
    logout->trigger();
    EXPECT_TRUE(window->Canvas1->isVisible());
    EXPECT_FALSE(window->CanvasPreview->isVisible());
    EXPECT_EQ(window->LabelUser->text(), "Not Logged In");
    EXPECT_FALSE(window->Loading());
    QTest::mouseClick(window->LabelUser, Qt::LeftButton);
    EXPECT_EQ(signInWindows().size(), 1) << "the way back in after signing out";
}

TEST_F(WindowLayout, ThePaneListsJpegFilesAndHidesItsDropTarget) {
    QTemporaryDir files;
    const QString jpeg = files.filePath("spread one.jpg");
    QImage(64, 32, QImage::Format_RGB32).save(jpeg, "JPEG");
    const QString text = files.filePath("notes.txt");
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();

    CCCreateAlbum* pane = window->CCCreateAlbum1;
    int importAsked = 0;
    // Counts the signal a press on the drop target emits; the main window's answer, its import
    // dialog, chooses nothing here.
    QObject::connect(pane, &CCCreateAlbum::CanvasDrop_MouseDown, [&] { ++importAsked; });
    // The main window answers with its import dialog; nothing chosen here.
    MyOpenDialog::setResponder([](const MyOpenDialog&) { return QStringList(); });
    QTest::mousePress(pane->CanvasDrop, Qt::LeftButton);
    // The responder is cleared right after the press, so no lambda capturing this test stays
    // installed.
    MyOpenDialog::setResponder({});
    EXPECT_EQ(importAsked, 1) << "a press on the drop target asks for the import dialog";

    // An empty list leaves the drop target showing; of a text file and a JPEG only the JPEG is
    // listed, by file name, with its pixel size and its full path under pathRole, and then the
    // drop target and its label hide.
    pane->addFilesToListBox({});
    EXPECT_FALSE(pane->CanvasDrop->isHidden());
    pane->addFilesToListBox({text, jpeg});
    ASSERT_EQ(pane->Listbox1->count(), 1);
    EXPECT_EQ(pane->Listbox1->item(0)->text(), "spread one.jpg");
    EXPECT_EQ(pane->rowSizeText(0), "64x32px");
    EXPECT_EQ(pane->Listbox1->item(0)->data(CCCreateAlbum::pathRole).toString(), jpeg);
    EXPECT_TRUE(pane->CanvasDrop->isHidden());
    EXPECT_TRUE(pane->LabelDropHere->isHidden());
}
} // namespace
