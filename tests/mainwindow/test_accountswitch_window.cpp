// A change of the signed-in account: nothing of the account before stays on the window or goes out
// in a request, whichever way the new one signed in.
#include <set>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

#include "cccreatealbum.h"
#include "endpoints.h"
#include "globals.h"
#include "imagebrowser.h"
#include "mainmenubar.h"
#include "preferences.h"
#include "progresswheel.h"
#include "qzbutton.h"
#include "qzcell.h"
#include "qzcyborgbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "servicestore.h"
#include "windowfixture.h"
#include "windowsettings.h"

namespace {
/// What the first account shows: its first album is approved and carries a comment.
constexpr const char* firstComment = "Lovely, all approved.";

class AccountSwitch : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& album : service.albumsOf(LocalService::secondEmail)) {
            firstAccountAlbums.insert(album.id);
            firstAccountNames << QString::fromStdString(album.name);
        }
        for (const auto& album : service.albumsOf(LocalService::sampleEmail))
            secondAccountAlbums.insert(album.id);
        ASSERT_FALSE(firstAccountAlbums.empty());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    /// The first account signed in at start-up, its first album loaded, approved and commented.
    void openAsFirstAccount() {
        Preferences& prefs = *App::get().prefs;
        prefs.setValue(QStringLiteral("email"), LocalService::secondEmail);
        prefs.setValue(QStringLiteral("password"),
                       Globals::PWencryption(LocalService::secondPassword, QStringLiteral("encrypt")));
        prefs.save();
        window->Open();
        ASSERT_TRUE(window->isLoggedInUser);
        const auto spreads = service.spreadsOf(*firstAccountAlbums.begin());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !window->Loading() && window->ImageBrowser1->cells.size() == qsizetype(spreads.size()) &&
                   window->QzRadioBox1->isEnabled() && pageText().contains(firstComment);
        }));
        ASSERT_TRUE(window->QzRadioBox1->state()) << "the first account's album is approved";
        window->TextFieldComment->setText(QStringLiteral("typed for the first account"));
        ASSERT_TRUE(onScreenAsDrawn(window->CanvasStylePopup));
    }

    /// Opens the sign-in window from the user label, as a click on it does.
    QPointer<WindowSettings> openSignInFromLabel() {
        QTest::mouseClick(window->LabelUser, Qt::LeftButton);
        const QList<WindowSettings*> open = window->findChildren<WindowSettings*>();
        return open.isEmpty() ? nullptr : open.last();
    }

    /// Types the credentials into a sign-in window from the label and presses OK.
    QPointer<WindowSettings> signInFromLabel(const char* email, const char* password) {
        QPointer<WindowSettings> settings = openSignInFromLabel();
        if (!settings)
            return settings;
        settings->TextField1->setText(QString::fromUtf8(email));
        settings->TextField2->setText(QString::fromUtf8(password));
        QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
        return settings;
    }

    /// The sample account's credentials in the main window, while the first account's albums stay
    /// on show: the next silent sign-in signs in as the sample account.
    void leaveTheSampleAccountsCredentials() {
        window->isLoggedInUser = false;
        window->userEmail = LocalService::sampleEmail;
        window->userPass = LocalService::samplePassword;
    }

    QString pageText() const { return window->HTMLViewer1->toPlainText(); }

    /// The album selector's items, as its menu lists them.
    QStringList selectorItems() {
        QStringList items;
        const auto before = window->popUpMenu;
        window->popUpMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
            for (const QAction* item : menu.actions())
                items << item->text();
            return nullptr;
        };
        window->CanvasStylePopup_MouseDown();
        window->popUpMenu = before;
        return items;
    }

    /// The requests since the last clearRequests() that named an album of the first account.
    std::vector<std::string> requestsNamingTheFirstAccount() const {
        std::vector<std::string> named;
        for (const auto& request : service.requests()) {
            const std::string album = request.field("albumid");
            if (!album.empty() && firstAccountAlbums.count(std::stoll(album)))
                named.push_back(request.path + " albumid=" + album);
        }
        return named;
    }

    /// Everything the first account showed is gone from the window.
    void expectNothingOfTheFirstAccount() {
        for (const AlbumPtr& listed : window->userAlbums)
            EXPECT_FALSE(firstAccountAlbums.count(listed->albumid)) << listed->albumname.toStdString();
        EXPECT_FALSE(window->currentAlbum && firstAccountAlbums.count(window->currentAlbum->albumid));
        for (const QString& item : selectorItems())
            EXPECT_FALSE(firstAccountNames.contains(item)) << item.toStdString();
        EXPECT_TRUE(onScreenAsDrawn(window->CanvasStylePopup)) << "the selector shows an album of before";
        for (const QzCellPtr& cell : window->ImageBrowser1->cells)
            EXPECT_FALSE(cell->theSpread && firstAccountAlbums.count(cell->theSpread->albumid));
        EXPECT_FALSE(pageText().contains(firstComment));
        EXPECT_TRUE(window->TextFieldComment->text().isEmpty());
        EXPECT_FALSE(window->QzRadioBox1->state()) << "the album on show now is not approved";
        const auto named = requestsNamingTheFirstAccount();
        EXPECT_TRUE(named.empty()) << named.front();
    }

    std::set<long long> firstAccountAlbums;
    std::set<long long> secondAccountAlbums;
    QStringList firstAccountNames;
};

// Path a: from the label, another account whose album list answers an error page.
TEST_F(AccountSwitch, AnotherAccountWhoseAlbumListFailsShowsNothingOfTheOneBefore) {
    openAsFirstAccount();
    service.clearRequests();
    service.setFault(Endpoints::albums, {LocalService::FaultKind::ServerError});
    QPointer<WindowSettings> settings =
        signInFromLabel(LocalService::sampleEmail, LocalService::samplePassword);
    testsupport::runEventsFor(100);

    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
    EXPECT_EQ(messages, QStringList{"Error loading the album list: Velbo answered with an error page: 500 "
                                    "Internal Server Error"});
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_FALSE(window->currentAlbum);
    EXPECT_FALSE(window->currentSpread);
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_FALSE(window->QzRadioBox1->isEnabled()) << "no album: nothing to approve";
    EXPECT_FALSE(window->Canvas1->isVisible()) << "sign-in reported albums; the placard would be untrue";
    expectNothingOfTheFirstAccount();
    for (const char* path : {Endpoints::spreads, Endpoints::comments, Endpoints::approval,
                             Endpoints::insertComment, Endpoints::approveAlbum})
        EXPECT_TRUE(service.requestsTo(path).empty()) << path;
}

// After a failed album list the preview says nothing of a download, and the same sign-in from the
// label asks for the list again.
TEST_F(AccountSwitch, AfterAFailedAlbumListTheSameSignInFromTheLabelAsksForTheListAgain) {
    openAsFirstAccount();
    service.setFault(Endpoints::albums, {LocalService::FaultKind::ServerError, 0, 1});
    // The box over the window, once closed, leaves the preview beneath to be drawn again.
    MsgBoxVelboWindow::setResponder([this](const QString& message, bool, bool) {
        messages << message;
        window->CanvasPreview->repaint();
        return true;
    });
    signInFromLabel(LocalService::sampleEmail, LocalService::samplePassword);
    ASSERT_TRUE(window->isLoggedInUser);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_TRUE(window->ProgressWheel1->isHidden());
    EXPECT_TRUE(onScreenAsDrawn(window->CanvasPreview)) << "the preview still says that the album downloads";

    service.clearRequests();
    QPointer<WindowSettings> settings = openSignInFromLabel();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->TextField1->text(), LocalService::sampleEmail);
    EXPECT_EQ(settings->TextField2->text(), LocalService::samplePassword);
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    EXPECT_EQ(service.requestsTo(Endpoints::albums).size(), 1u);
    EXPECT_EQ(window->userAlbums.size(), qsizetype(secondAccountAlbums.size()));
    const auto spreads = service.spreadsOf(*secondAccountAlbums.begin());
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return !window->Loading() && window->ImageBrowser1->cells.size() == qsizetype(spreads.size());
    }));
    EXPECT_EQ(messages.size(), 1) << messages.join("|").toStdString();
}

// Path b: the New Album tab's silent sign-in with the other account's credentials.
TEST_F(AccountSwitch, TheNewAlbumTabsSilentSignInAsAnotherAccountForgetsTheOneBefore) {
    openAsFirstAccount();
    leaveTheSampleAccountsCredentials();

    service.clearRequests();
    QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
    ASSERT_TRUE(window->isLoggedInUser);
    ASSERT_TRUE(window->CCCreateAlbum1->isVisible()) << "the silent sign-in opened the page";
    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Logged in as ") + LocalService::sampleEmail);
    EXPECT_TRUE(window->userAlbums.isEmpty()) << "the first account's albums are gone at once";
    EXPECT_FALSE(window->currentAlbum);
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_EQ(window->firstname, QString::fromLatin1(ServiceStore::sampleFirstName))
        << "the page's e-mail signs with the name of the account signed in";

    QTest::mouseClick(window->QzButtonAlbums1, Qt::LeftButton);
    const auto spreads = service.spreadsOf(*secondAccountAlbums.begin());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !window->Loading() && window->ImageBrowser1->cells.size() == qsizetype(spreads.size()) &&
               window->QzRadioBox1->isEnabled();
    })) << "the Albums tab shows the account now signed in";
    ASSERT_TRUE(window->currentAlbum);
    EXPECT_TRUE(secondAccountAlbums.count(window->currentAlbum->albumid));
    expectNothingOfTheFirstAccount();
    EXPECT_EQ(service.requestsTo(Endpoints::userName).size(), 1u) << "one switch, one first-name request";
    EXPECT_EQ(window->firstname, QString::fromLatin1(ServiceStore::sampleFirstName));

    // Send stores the comment on the album now shown.
    window->TextFieldComment->setText(QStringLiteral("for the album on show"));
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    const auto posts = service.requestsTo(Endpoints::insertComment);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(std::stoll(posts[0].field("albumid")), window->currentAlbum->albumid);
    EXPECT_TRUE(requestsNamingTheFirstAccount().empty());
}

// Path b with File > Logout while the tab waits for the first name: the page is not opened for an
// account no longer signed in, and the sign-out stands.
TEST_F(AccountSwitch, ASignOutWhileTheNewAlbumTabWaitsForTheNameOpensNothing) {
    openAsFirstAccount();
    leaveTheSampleAccountsCredentials();
    messages.clear();
    alerts.clear();

    service.setFault(Endpoints::userName, {LocalService::FaultKind::Hold, 0, 1});
    bool signedInMeanwhile = false;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::userName) == 1; },
        [&] {
            signedInMeanwhile = window->isLoggedInUser;
            MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
            service.release();
        });
    QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);

    ASSERT_TRUE(signedInMeanwhile) << "the tab signed in silently";
    EXPECT_FALSE(window->CCCreateAlbum1->isVisible());
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In"));
    EXPECT_TRUE(window->firstname.isEmpty()) << "the name of an account signed out";
    EXPECT_TRUE(window->Canvas1->isVisible()) << "the page the sign-out left";
    EXPECT_EQ(window->QzButtonNewAlbum1->state.toStdString(), "up");
    EXPECT_EQ(window->QzButtonAlbums1->state.toStdString(), "down");
    for (const WindowSettings* open : window->findChildren<WindowSettings*>())
        EXPECT_FALSE(open->isVisible()) << "no sign-in window opened";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("|").toStdString();
    EXPECT_TRUE(window->userAlbums.isEmpty());
}

// A comment poll that waits when the account changes goes no further with the cells of before.
TEST_F(AccountSwitch, ACommentPollUnderWayStopsAtTheChange) {
    openAsFirstAccount();
    ASSERT_GE(window->ImageBrowser1->cells.size(), 3);
    window->ImageBrowser1->drawBuffer();
    ASSERT_GE(window->ImageBrowser1->cellsToDraw.size(), 3) << "the whole album is in view";
    // The spread on show stays fresh; the others are due, so the poll asks for them one by one.
    for (const QzCellPtr& cell : window->ImageBrowser1->cells)
        if (cell->theSpread != window->currentSpread)
            cell->theSpread->commentAGE -= 600;
    service.setFault(Endpoints::comments, {LocalService::FaultKind::Hold, 0, 1});
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::comments) == 1; },
        [&] {
            service.clearRequests();
            signInFromLabel(LocalService::sampleEmail, LocalService::samplePassword);
        });
    window->TimerCheckForComments_Action();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
    const auto named = requestsNamingTheFirstAccount();
    EXPECT_TRUE(named.empty()) << named.front();
}

// A comment post that waits when the account changes: its answer reads no thread of before.
TEST_F(AccountSwitch, ACommentPostUnderWayEndsAtTheChange) {
    openAsFirstAccount();
    service.setFault(Endpoints::insertComment, {LocalService::FaultKind::Hold, 0, 1});
    bool switched = false;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::insertComment) == 1; },
        [&] {
            service.clearRequests();
            signInFromLabel(LocalService::sampleEmail, LocalService::samplePassword);
            switched = window->userId == service.adminIdOf(LocalService::sampleEmail);
            service.clearFaults();
            service.release();
        });
    QTest::mouseClick(window->QzButton2, Qt::LeftButton);
    ASSERT_TRUE(switched);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    const auto named = requestsNamingTheFirstAccount();
    EXPECT_TRUE(named.empty()) << named.front();
}

TEST_F(AccountSwitch, LogoffForgetsEverythingOfTheAccount) {
    openAsFirstAccount();
    service.clearRequests();
    window->Logoff();
    expectNothingOfTheFirstAccount();
    EXPECT_FALSE(window->QzRadioBox1->isEnabled());
    EXPECT_TRUE(window->Canvas1->isVisible());
}
} // namespace
