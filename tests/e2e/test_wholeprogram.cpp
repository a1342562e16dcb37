// The whole program against the local service, driven only through its controls, the way a
// photographer works: sign in, pick an album, comment, approve, change spreads, sign out and in.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include "app.h"
#include "cccreatealbum.h"
#include "imagebrowser.h"
#include "localservice.h"
#include "opendialog.h"
#include "preferences.h"
#include "programfixture.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "system.h"
#include "testsupport.h"
#include "windowmain.h"
#include "windowsettings.h"

namespace {
// Builds on ProgramTest, which provides service, app and messages; this fixture adds the main
// window and the helpers that drive it through its controls.
class WholeProgram : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Stops when the base set-up failed fatally, so no window is built after a failed start.
        if (HasFatalFailure())
            return;
        // URLs the program asks to open are recorded instead of opened.
        setOpenUrlHandler([this](const QString& url) { opened << url; });
        window = new WindowMain;
        window->show();
        window->Open();
    }

    // Settings windows left open, for example when a test fails before signing in, are deleted
    // here; the dialog responder and the URL handler are reset before the base tear-down.
    void TearDown() override {
        delete window;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<WindowSettings*>(widget))
                delete widget;
        MyOpenDialog::setResponder({});
        setOpenUrlHandler([](const QString&) {});
        ProgramTest::TearDown();
    }

    // Hidden settings windows are skipped; only a visible one counts.
    WindowSettings* signInWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* settings = qobject_cast<WindowSettings*>(widget); settings && settings->isVisible())
                return settings;
        return nullptr;
    }

    /// Types the sample account into the open "My Account" window and presses OK.
    void signInThroughTheWindow() {
        WindowSettings* settings = nullptr;
        // The window may appear after the main window opens, so its lookup is polled.
        ASSERT_TRUE(testsupport::waitUntil([&] { return (settings = signInWindow()) != nullptr; }));
        settings->TextField1->clear();
        settings->TextField2->clear();
        QTest::keyClicks(settings->TextField1, LocalService::sampleEmail);
        QTest::keyClicks(settings->TextField2, LocalService::samplePassword);
        QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
        // Done only when the user is signed in and no settings window is visible any more.
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->isLoggedInUser && !signInWindow(); }));
    }

    // Polls until the album with this id is current, loading has ended and the strip has one cell
    // per spread the service stores; returns false if the wait gives up.
    bool albumLoaded(long long albumId) {
        return testsupport::waitUntil([&] {
            return window->currentAlbum && window->currentAlbum->albumid == albumId && !window->Loading() &&
                   window->ImageBrowser1->cells.size() == qsizetype(service.spreadsOf(albumId).size());
        });
    }

    /// The strip shows exactly the service's spreads of the album, in the service's order.
    void expectStripMatchesService(long long albumId) {
        const auto stored = service.spreadsOf(albumId);
        ASSERT_EQ(window->ImageBrowser1->cells.size(), qsizetype(stored.size()));
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(window->ImageBrowser1->cells[qsizetype(i)]->theSpread->id, stored[i].id)
                << "cell " << i;
            // The service numbers its spreads 1, 2, 3 and so on; the third row must have order
            // 3.0, which also checks the numbering after inserts and moves.
            EXPECT_EQ(stored[i].order, double(i + 1)) << "spread " << i;
        }
    }

    void clickCell(int index) {
        ImageBrowser* strip = window->ImageBrowser1;
        strip->setFocus();
        // The cell's centre in strip coordinates, less the scroll offset: with cellWidth 200,
        // index 1 and scroll 0, the click lands at x = 300.
        const int x = index * strip->cellWidth + strip->cellWidth / 2 - strip->scrollValue();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, strip->height() / 2));
    }

    // Sends drag enter, drag move and drop to the strip in that order, as a real drag does, all at
    // the same point half-way down the strip; returns whether the drop was accepted.
    bool drop(QMimeData* mime, int x) {
        ImageBrowser* strip = window->ImageBrowser1;
        const QPoint at(x, strip->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(strip, &dropped);
        return dropped.isAccepted();
    }

    WindowMain* window = nullptr;
    QStringList opened;
};

TEST_F(WholeProgram, APhotographersSessionThroughTheControls) {
    const std::string email = LocalService::sampleEmail;
    const auto albums = service.albumsOf(email);
    // The test later picks the second album, so the account needs at least two.
    ASSERT_GE(albums.size(), 2u);

    // First start: nothing stored, so "My Account" asks.
    signInThroughTheWindow();
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Logged in as ") + LocalService::sampleEmail);
    EXPECT_EQ(app.prefs->getValue("email"), LocalService::sampleEmail);
    ASSERT_TRUE(albumLoaded(albums[0].id));

    // The second album, picked in the selector.
    QString offered;
    // Stands in for the album selector's pop-up: records every item text followed by '|', and
    // picks the second item, or nothing when fewer than two are offered.
    window->popUpMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
        const QList<QAction*> items = menu.actions();
        for (QAction* item : items)
            offered += item->text() + u'|';
        return items.size() > 1 ? items[1] : nullptr;
    };
    // Pressing the selector opens the pop-up handled above.
    QTest::mousePress(window->CanvasStylePopup, Qt::LeftButton);
    EXPECT_TRUE(offered.contains(QString::fromStdString(albums[1].name))) << offered.toStdString();
    const long long albumId = albums[1].id;
    ASSERT_TRUE(albumLoaded(albumId));
    expectStripMatchesService(albumId);
    EXPECT_EQ(window->currentSpread, window->ImageBrowser1->cells[0]->theSpread) << "the first spread shows";

    // A comment on the second spread, typed and sent.
    clickCell(1);
    ASSERT_EQ(window->currentSpread, window->ImageBrowser1->cells[1]->theSpread);
    const long long commented = window->currentSpread->id;
    // The service's comment count before sending, so exactly one new comment can be required.
    const size_t before = service.commentsOf(commented).size();
    QTest::keyClicks(window->TextFieldComment, QStringLiteral("Swapped the sky, as you asked"));
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    // The comment field empties once the comment has been sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->TextFieldComment->text().isEmpty(); }));
    const auto comments = service.commentsOf(commented);
    ASSERT_EQ(comments.size(), before + 1);
    EXPECT_EQ(comments.back().text, "Swapped the sky, as you asked");
    EXPECT_EQ(comments.back().author, "P");
    EXPECT_TRUE(window->HTMLViewer1->toPlainText().contains(QStringLiteral("Swapped the sky, as you asked")));

    // Approval, ticked.
    const bool wasApproved = window->QzRadioBox1->state();
    // The click lands at (8, 10), inside the box's tick area rather than at its centre.
    QTest::mouseClick(window->QzRadioBox1, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !service.requestsTo("/crm_scripts/velbo/velboApproveAlbum.php").empty(); }));
    // Reads the album's row back from the service; a default row when the id is not found.
    auto stored = [&] {
        for (const auto& row : service.albumsOf(email))
            if (row.id == albumId)
                return row;
        return LocalService::AlbumRow{};
    };
    // A non-empty approved value means approved; the click must have flipped the state it had
    // before.
    EXPECT_EQ(!stored().approved.empty(), !wasApproved);
    EXPECT_EQ(window->currentAlbum->approved, !wasApproved);

    // A JPEG dropped at the strip's left end goes in as the first spread.
    QTemporaryDir files;
    const QString jpeg = files.filePath("new spread.jpg");
    {
        // The dropped picture has the first spread's size, with two coloured halves so it is not a
        // single flat colour.
        QImage picture(window->currentAlbum->spreads[0]->width, window->currentAlbum->spreads[0]->height,
                       QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        QPainter(&picture).fillRect(0, 0, picture.width() / 2, picture.height(), QColor(220, 180, 40));
        ASSERT_TRUE(picture.save(jpeg, "JPEG", 90));
    }
    const size_t countBefore = service.spreadsOf(albumId).size();
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(jpeg)});
    // With the strip scrolled to its start, x = 2 lies in the first cell's left edge, so the file
    // goes in before the first spread.
    window->ScrollBar1->setValue(0);
    drop(&file, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    ASSERT_EQ(service.spreadsOf(albumId).size(), countBefore + 1) << messages.join(" / ").toStdString();
    expectStripMatchesService(albumId);
    EXPECT_EQ(window->ImageBrowser1->cells[0]->theSpread->id, service.spreadsOf(albumId)[0].id);

    // The new first spread dragged to the right of the third.
    const long long moved = service.spreadsOf(albumId)[0].id;
    // The same data the strip makes when cell 0 is dragged; unique_ptr owns it and frees it after
    // the drop.
    std::unique_ptr<QMimeData> cell(window->ImageBrowser1->reorderMimeData(0));
    // x = 2 × cellWidth + ¾ × cellWidth lies in the right quarter of the third cell; with
    // cellWidth 200 that is 550, so the spread is placed after the third.
    drop(cell.get(), 2 * window->ImageBrowser1->cellWidth + window->ImageBrowser1->cellWidth * 3 / 4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    expectStripMatchesService(albumId);
    EXPECT_NE(service.spreadsOf(albumId)[0].id, moved);

    // The second spread deleted with the Delete key, after the question.
    clickCell(1);
    const long long doomed = window->ImageBrowser1->cells[1]->theSpread->id;
    const size_t countNow = service.spreadsOf(albumId).size();
    messages.clear();
    // The fixture's message responder answers the delete question with yes; the question counts
    // spreads from 1, so cell 1 is "spread 2".
    QTest::keyClick(window->ImageBrowser1, Qt::Key_Delete);
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.spreadsOf(albumId).size() == countNow - 1; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->ImageBrowser1->cells.size() == qsizetype(countNow - 1); }));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains("Are you sure you want to delete spread 2 from Velbo?"))
        << messages[0].toStdString();
    for (const auto& row : service.spreadsOf(albumId))
        EXPECT_NE(row.id, doomed);
    expectStripMatchesService(albumId);

    // File > Logout: the placard, and nothing stored.
    QAction* logout = window->menuBar()->findChild<QAction*>(QStringLiteral("FileLogout"));
    ASSERT_TRUE(logout);
    logout->trigger();
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_TRUE(window->Canvas1->isVisible());
    EXPECT_EQ(window->LabelUser->text(), "Not Logged In");
    // Signing out also clears the stored email.
    EXPECT_TRUE(Preferences().getValue("email").isEmpty());

    // The user label is the way back in.
    QTest::mouseClick(window->LabelUser, Qt::LeftButton);
    signInThroughTheWindow();
    ASSERT_TRUE(albumLoaded(albums[0].id));
    EXPECT_FALSE(window->Canvas1->isVisible());
    EXPECT_EQ(Preferences().getValue("email"), LocalService::sampleEmail);
}

TEST_F(WholeProgram, ANewAlbumMadeOnTheNewAlbumPageIsShownOnceCreated) {
    signInThroughTheWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->currentAlbum && !window->Loading(); }));

    QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
    CCCreateAlbum* pane = window->CCCreateAlbum1;
    ASSERT_TRUE(pane->isVisible());
    EXPECT_FALSE(window->CanvasPreview->isVisible());

    QTemporaryDir files;
    QStringList chosen;
    // Three solid-colour 2048 × 1024 JPEGs, named "spread 1.jpg" to "spread 3.jpg"; each number
    // comes from chosen.size() + 1 before the path is appended.
    for (const QColor colour : {QColor(200, 60, 60), QColor(60, 200, 60), QColor(60, 60, 200)}) {
        QImage spread(2048, 1024, QImage::Format_RGB32);
        spread.fill(colour);
        chosen << files.filePath(QStringLiteral("spread %1.jpg").arg(chosen.size() + 1));
        ASSERT_TRUE(spread.save(chosen.last(), "JPEG", 90));
    }
    // The open dialog returns these three files without being shown, so pressing the drop area
    // lists them.
    MyOpenDialog::setResponder([&](const MyOpenDialog&) { return chosen; });
    QTest::mousePress(pane->CanvasDrop, Qt::LeftButton);
    ASSERT_EQ(pane->Listbox1->count(), 3);
    QTest::keyClicks(pane->TextFieldalbumname, QStringLiteral("Lake Wedding"));
    QTest::keyClicks(pane->TextFieldclientName, QStringLiteral("Emma"));
    QTest::keyClicks(pane->TextFieldclientEmail, QStringLiteral("emma@client.test"));
    QTest::keyClicks(pane->TextFieldClientPW, QStringLiteral("rose 7"));
    QTest::mouseClick(pane->QzButtonCreateAlbum, Qt::LeftButton);

    // The new album is the service's newest; the main window shows it, found by its id.
    long long made = 0;
    // The new album's id is taken from the service's row named "Lake Wedding"; made stays 0 when
    // no such row exists.
    for (const auto& row : service.albumsOf(LocalService::sampleEmail))
        if (row.name == "Lake Wedding")
            made = row.id;
    ASSERT_GT(made, 0) << messages.join(" / ").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window->currentAlbum && window->currentAlbum->albumid == made && !window->Loading() &&
               window->ImageBrowser1->cells.size() == 3;
    }));
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(window->CanvasPreview->isVisible());
    EXPECT_EQ(window->QzButtonAlbums1->state, "down");
    EXPECT_EQ(service.spreadsOf(made).size(), 3u);
    // Creating the album opens exactly one URL, and it must contain "&w=0".
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].contains(QStringLiteral("&w=0"))) << opened[0].toStdString();
}
} // namespace
