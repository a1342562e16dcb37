// The main window's commands that lead to other windows and the album-creation pane's outcome.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "cccreatealbum.h"
#include "dialogrun.h"
#include "imagebrowser.h"
#include "opendialog.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qztextfield.h"
#include "softwareupdate.h"
#include "weblink.h"
#include "windowaddspread.h"
#include "windoweditalbumdetails.h"
#include "windowemailclient.h"
#include "windowfixture.h"
#include "windowreplaceallspreads.h"
#include "windowupdate.h"

namespace {
// Fixture that records opened URLs instead of opening them and, after each test, deletes the
// dialogs the commands opened.
class CommandWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Each URL the window asks to open is appended to opened, so tests compare the exact list.
        setOpenUrlHandler([this](const QString& url) { opened << url; });
    }
    void TearDown() override {
        // The handler captured this fixture, so it is swapped for a no-op before the fixture goes
        // away.
        setOpenUrlHandler([](const QString&) {});
        // Clears the responder that the drop-picture test installs.
        MyOpenDialog::setResponder({});
        // Deletes every top-level window of these five types, so windows left by one test are not
        // counted by shown<T>() in the next.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<WindowEmailClient*>(widget) || qobject_cast<WindowUpdate*>(widget) ||
                qobject_cast<WindowAddSpread*>(widget) || qobject_cast<WindowReplaceAllSpreads*>(widget) ||
                qobject_cast<WindowEditAlbumDetails*>(widget))
                delete widget;
        // Resets the update window's static state, which the help test changes.
        SoftwareUpdate::resetState();
        WindowTest::TearDown();
    }

    // True once the given album is current and its load has ended; false if the wait runs out.
    bool loaded(long long albumId) {
        return testsupport::waitUntil([&] {
            return window->currentAlbum && window->currentAlbum->albumid == albumId && !window->Loading();
        });
    }

    // Visible top-level windows of type T in the application's order; hidden ones are skipped.
    template <typename T> QList<T*> shown() const {
        QList<T*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* typed = qobject_cast<T*>(widget); typed && typed->isVisible())
                found << typed;
        return found;
    }

    QStringList opened;
};

TEST_F(CommandWindow, ACreatedAlbumBecomesCurrentByItsIdAndItsPageOpens) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    ASSERT_TRUE(loaded(window->userAlbums.first()->albumid));
    // The service lists albums oldest first: the new one is last, and shares a name with another.
    const auto albums = service.albumsOf(LocalService::sampleEmail);
    // Same name as the first album, so the window has to pick the new album by its id, not by its
    // name.
    const long long made = service.addSampleAlbum(LocalService::sampleEmail, albums.front().name, 2);
    window->QzButtonNewAlbum1_Action();
    ASSERT_TRUE(window->CCCreateAlbum1->isVisible());
    // The pane is given the id the service returned, then hidden and made to emit created, as it
    // would at the end of a creation.
    window->CCCreateAlbum1->albumid = made;
    window->CCCreateAlbum1->hide();
    emit window->CCCreateAlbum1->created();

    ASSERT_TRUE(loaded(made));
    EXPECT_EQ(window->ImageBrowser1->cells.size(), 2);
    // Exactly one URL is opened: the album's web link built with its last argument true, which
    // ends in "&w=0".
    EXPECT_EQ(opened, QStringList{albumWebLink(window->userId, made, true)});
    EXPECT_TRUE(opened.value(0).endsWith("&w=0"));
    EXPECT_TRUE(window->CanvasPreview->isVisible());
    EXPECT_EQ(window->QzButtonAlbums1->state, "down");
    EXPECT_EQ(window->QzButtonNewAlbum1->state, "up");
}

TEST_F(CommandWindow, ACreatedAlbumThatIsNotListedShowsTheFirst) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    const long long first = window->userAlbums.first()->albumid;
    // An id that is not in the list makes the window fall back to the first album.
    window->CCCreateAlbum1->albumid = 987654;
    emit window->CCCreateAlbum1->created();
    ASSERT_TRUE(loaded(first));
    EXPECT_EQ(opened, QStringList{albumWebLink(window->userId, first, true)});
}

TEST_F(CommandWindow, CancellingTheNewAlbumPageReturnsWithoutARequest) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    const long long current = window->currentAlbum->albumid;
    ASSERT_TRUE(loaded(current));
    window->QzButtonNewAlbum1_Action();
    // Cleared after the pane opens, so only what the cancel sends is counted.
    service.clearRequests();
    window->CCCreateAlbum1->hide();
    emit window->CCCreateAlbum1->cancelled();
    EXPECT_TRUE(window->CanvasPreview->isVisible());
    EXPECT_EQ(window->QzButtonAlbums1->state, "down");
    EXPECT_EQ(window->QzButtonNewAlbum1->state, "up");
    EXPECT_EQ(window->currentAlbum->albumid, current);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CommandWindow, APaneThatCreatesLocksTheTabs) {
    // While the pane is locked both tabs are disabled; unlocking enables them again.
    emit window->CCCreateAlbum1->lockChanged(true);
    EXPECT_FALSE(window->QzButtonAlbums1->isEnabled());
    EXPECT_FALSE(window->QzButtonNewAlbum1->isEnabled());
    emit window->CCCreateAlbum1->lockChanged(false);
    EXPECT_TRUE(window->QzButtonAlbums1->isEnabled());
    EXPECT_TRUE(window->QzButtonNewAlbum1->isEnabled());
}

TEST_F(CommandWindow, ThePanesDropPictureFillsItsListThroughTheImportDialog) {
    QTemporaryDir files;
    const QString jpeg = files.filePath("cover.jpg");
    // A real 80 by 40 JPEG is written, so the import has a readable file.
    ASSERT_TRUE(QImage(80, 40, QImage::Format_RGB32).save(jpeg, "JPEG"));
    // The responder answers the open dialog with the one JPEG path.
    MyOpenDialog::setResponder([&](const MyOpenDialog&) { return QStringList{jpeg}; });
    QTest::mousePress(window->CCCreateAlbum1->CanvasDrop, Qt::LeftButton);
    EXPECT_EQ(window->CCCreateAlbum1->Listbox1->count(), 1);
}

TEST_F(CommandWindow, TheEmailButtonOpensAWindowOnTheCurrentAlbumEachTime) {
    QTest::mouseClick(window->QzButtonEmailClient, Qt::LeftButton);
    // With no album loaded the button only beeps and opens no window.
    EXPECT_EQ(beeps, 1) << "no album: only the beep";
    EXPECT_TRUE(shown<WindowEmailClient>().isEmpty());

    ASSERT_TRUE(signIn());
    window->LoadUser();
    QTest::mouseClick(window->QzButtonEmailClient, Qt::LeftButton);
    // Two clicks give two windows: an open window is not reused.
    QTest::mouseClick(window->QzButtonEmailClient, Qt::LeftButton);
    const QList<WindowEmailClient*> windows = shown<WindowEmailClient>();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->album(), window->currentAlbum);
    EXPECT_EQ(windows[0]->TextFieldclientEmail->text(), window->currentAlbum->clientemail);
}

TEST_F(CommandWindow, HelpSoftwareUpdateOpensTheUpdateWindowSignedInOrNot) {
    QAction* item = window->menuBar()->findChild<QAction*>(QStringLiteral("HelpSoftwareUpdate"));
    ASSERT_TRUE(item);
    // The test program runs from a build tree, which does not update itself: the window says so
    // and nothing is fetched.
    item->trigger();
    // wu holds the update window the menu item opened.
    ASSERT_TRUE(SoftwareUpdate::wu);
    EXPECT_TRUE(SoftwareUpdate::wu->isVisible());
    EXPECT_EQ(SoftwareUpdate::wu->LabelTitle->text(), QStringLiteral("This copy does not update itself."));
    EXPECT_TRUE(service.requestsTo("/crm_scripts/velbodesktop/v1/softwareupdateV1forV1.txt").empty());

    // From a bundle (its marker and executable are what is looked at) the window runs its check.
    QTemporaryDir bundle;
    // Creates empty files at the marker and executable paths, making their parent folders first in
    // case the names hold subfolders.
    for (const char* name : {SoftwareUpdate::bundleMarkerName, SoftwareUpdate::bundleExecutable}) {
        QDir().mkpath(QFileInfo(bundle.filePath(QLatin1String(name))).absolutePath());
        QFile file(bundle.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The executable path points into the folder for this one trigger and is cleared right after,
    // so later tests see the real path.
    SoftwareUpdate::installHooks().executablePath =
        bundle.filePath(QLatin1String(SoftwareUpdate::bundleExecutable));
    item->trigger();
    SoftwareUpdate::installHooks().executablePath.clear();
    ASSERT_TRUE(SoftwareUpdate::wu);
    // The flag is false once the window has run its check.
    EXPECT_FALSE(SoftwareUpdate::DoUpdateCheckOnWinOpen) << "the window ran its check";
    EXPECT_FALSE(service.requestsTo("/crm_scripts/velbodesktop/v1/softwareupdateV1forV1.txt").empty());
}

TEST_F(CommandWindow, TheAlbumAndSpreadButtonsOpenTheirDialogsOnTheCurrentAlbum) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    ASSERT_TRUE(loaded(window->currentAlbum->albumid));
    QTest::mouseClick(window->QzButtonEditAlbum, Qt::LeftButton);
    QTest::mouseClick(window->QzButtonreplaceall, Qt::LeftButton);
    QTest::mouseClick(window->QzButtonAddSpread, Qt::LeftButton);
    ASSERT_EQ(shown<WindowEditAlbumDetails>().size(), 1);
    EXPECT_EQ(shown<WindowEditAlbumDetails>()[0]->TextFieldalbumname->text(),
              window->currentAlbum->albumname);
    ASSERT_EQ(shown<WindowReplaceAllSpreads>().size(), 1);
    ASSERT_EQ(shown<WindowAddSpread>().size(), 1);
    // The add-spread dialog lists one entry more than the album has spreads.
    EXPECT_EQ(shown<WindowAddSpread>()[0]->mi.size(), window->currentAlbum->spreads.size() + 1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(CommandWindow, TheAddButtonBeepsWhileTheAlbumLoads) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    // Right after LoadUser the album is still loading, which is when the add button must refuse.
    ASSERT_TRUE(window->Loading());
    QTest::mouseClick(window->QzButtonAddSpread, Qt::LeftButton);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(shown<WindowAddSpread>().isEmpty());
}

// While a dialog's run works on the album, whatever would take the album or the sign-in from
// under it answers with the beep, also when it comes from code rather than a click.
struct BusyCase {
    // Used as the test's name suffix.
    const char* name;
    // The action tried on the window while the dialog run is in scope.
    std::function<void(WindowMain&)> act;
};

class WhileADialogRuns : public CommandWindow, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(WhileADialogRuns, TheMainWindowOnlyBeeps) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    const long long current = window->currentAlbum->albumid;
    ASSERT_TRUE(loaded(current));
    // A spread is selected first, so deleteSpread has a target.
    window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[0], 0);
    service.clearRequests();
    // The pointer turns null if the window is deleted, so a close that went through would show.
    QPointer<WindowMain> alive(window);
    {
        // The scope marks a dialog run until the closing brace; every case acts inside it.
        const DialogRun::Scope run;
        GetParam().act(*window);
        // Pending deferred deletes run inside the scope, so a close that scheduled the window's
        // deletion would already have deleted it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(alive.isNull());
    // Exactly one beep, and nothing else: still signed in, same album, no request.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->currentAlbum->albumid, current);
    EXPECT_TRUE(service.requests().empty());
}

// Five actions that would take the album or the sign-in away; selectAlbum(1) picks another album.
const BusyCase busyCases[] = {
    {"SelectAnotherAlbum", [](WindowMain& w) { w.selectAlbum(1); }},
    {"DeleteAlbum", [](WindowMain& w) { w.deleteAlbum(); }},
    {"DeleteSpread", [](WindowMain& w) { w.deleteSpread(); }},
    {"Logout", [](WindowMain& w) { w.Logoff(); }},
    {"Close", [](WindowMain& w) { w.close(); }},
};

// Each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, WhileADialogRuns, ::testing::ValuesIn(busyCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
