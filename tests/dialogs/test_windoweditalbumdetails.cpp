// The "Update Album Details" dialog: how the button fills it, the request, what changes in the main
// window's album list on each reply, and an album that left the list while the dialog was open.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "albumdetailsrequest.h"
#include "dialogfixture.h"
#include "dialogrun.h"
#include "endpoints.h"
#include "form.h"
#include "formclient.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "windoweditalbumdetails.h"

namespace {
class EditAlbumDetailsDialog : public DialogTest {
protected:
    /// An album of the service in the main window's list, current, as the album page shows it.
    AlbumPtr showDetailsAlbum() {
        // The album has no spreads, so showing it needs no pictures.
        const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Before", 0);
        // Null is returned when the list cannot be loaded, so callers can stop with ASSERT_TRUE.
        if (!window->loadAlbums())
            return nullptr;
        for (const AlbumPtr& entry : window->userAlbums) {
            if (entry->albumid == id)
                window->currentAlbum = entry;
        }
        // Requests made while loading the list are cleared, so later counts include only what the
        // dialog sends.
        service.clearRequests();
        return window->currentAlbum;
    }

    LocalService::AlbumRow stored(long long id) const {
        for (const auto& row : service.albumsOf(LocalService::sampleEmail)) {
            if (row.id == id)
                return row;
        }
        // A default row is returned when the id is not stored, for instance after a delete.
        return {};
    }

    static void fill(WindowEditAlbumDetails* dialog, const QString& name, const QString& client,
                     const QString& email, const QString& password) {
        dialog->TextFieldalbumname->setText(name);
        dialog->TextFieldclientName->setText(client);
        dialog->TextFieldclientEmail->setText(email);
        dialog->TextFieldClientPW->setText(password);
    }

    static bool closed(const QPointer<WindowEditAlbumDetails>& dialog) {
        return dialog.isNull() || !dialog->isVisible();
    }

    /// The name, client name, client e-mail and client password of every album of both accounts.
    std::vector<std::vector<std::string>> storedDetails() const {
        // Each row begins with the id as text, followed by the four details. Comparing the whole
        // set before and after shows whether any album of either account changed.
        std::vector<std::vector<std::string>> all;
        for (const char* account : {LocalService::sampleEmail, LocalService::secondEmail})
            for (const auto& row : service.albumsOf(account))
                all.push_back(
                    {std::to_string(row.id), row.name, row.clientName, row.clientEmail, row.clientPasscode});
        return all;
    }

    /// Deletes the album on the service as another computer signed in to the account would.
    bool deleteElsewhere(qint64 albumId) {
        // A separate FormClient is used so that the delete goes to the service without touching
        // the window's session or its album list.
        FormClient other;
        Form form;
        form.add(QStringLiteral("adminid"), window->userId);
        form.add(QStringLiteral("albumid"), albumId);
        form.add(QStringLiteral("todaysdate"), "velbodel26");
        other.setFormData(form);
        // Only the reply "completed" counts as a successful delete.
        return other.post(Endpoints::url(Endpoints::deleteAlbum), testsupport::hangSeconds) == "completed";
    }

    bool signInAs(const char* email, const char* password) {
        window->userEmail = email;
        window->userPass = password;
        // Both the sign-in and the reload of the album list must succeed for this to return true.
        return window->LogIntoVelbo(false) && window->loadAlbums();
    }

    /// Presses Update on a dialog whose album is gone, and checks that it sent nothing, changed no
    /// album anywhere and said why.
    void expectRefused(QPointer<WindowEditAlbumDetails> dialog, const QString& albumName,
                       const std::vector<std::vector<std::string>>& before) {
        ASSERT_TRUE(dialog);
        fill(dialog, QStringLiteral("Typed"), QStringLiteral("C"), QStringLiteral("e"), QStringLiteral("p"));
        messages.clear();
        service.clearRequests();
        click(dialog->QzButtonEditAlbum);
        // A refused Update must send no request, must name the album as the dialog opened it, and
        // must close the dialog. No stored album and no entry in the window's list may take the
        // typed name.
        EXPECT_TRUE(service.requestsTo(AlbumDetailsRequest::path).empty());
        EXPECT_EQ(messages,
                  QStringList{QStringLiteral("The album \"") + albumName +
                              QStringLiteral("\" is no longer on show, so its details were not updated.")});
        EXPECT_TRUE(closed(dialog));
        EXPECT_EQ(storedDetails(), before);
        for (const AlbumPtr& entry : window->userAlbums)
            EXPECT_NE(entry->albumname, QStringLiteral("Typed"));
    }
};

TEST_F(EditAlbumDetailsDialog, TheButtonFillsTheFourFieldsFromTheCurrentAlbum) {
    // With no current album the opener beeps and opens nothing.
    EXPECT_EQ(DialogOpeners::openEditAlbumDetails(*window), nullptr);
    EXPECT_EQ(beeps, 1);

    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    // These are set only on the album object in memory, so the fields show that the dialog reads
    // the album object and not the service.
    shown->clientname = QStringLiteral("Ann & Bob");
    shown->clientemail = QStringLiteral("ann@velbo.test");
    shown->clientpasscode = QStringLiteral("in clear");
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->TextFieldalbumname->text(), QStringLiteral("Before"));
    EXPECT_EQ(dialog->TextFieldclientName->text(), QStringLiteral("Ann & Bob"));
    EXPECT_EQ(dialog->TextFieldclientEmail->text(), QStringLiteral("ann@velbo.test"));
    EXPECT_EQ(dialog->TextFieldClientPW->text(), QStringLiteral("in clear"));
    // The client password is shown in plain text, not masked.
    EXPECT_EQ(dialog->TextFieldClientPW->echoMode(), QLineEdit::Normal);
    dialog->close();

    // A Dravko-loaded album gets the message and no dialog.
    shown->AOrvaneAlbum = true;
    EXPECT_EQ(DialogOpeners::openEditAlbumDetails(*window), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("This album was loaded using Dravko.")));
}

TEST_F(EditAlbumDetailsDialog, EveryEntryWithTheAlbumsIdTakesTheNewTextsAndNoOtherDoes) {
    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    // The same album twice in the list, and another one beside it.
    auto twin = std::make_shared<album>(*shown);
    window->userAlbums.append(twin);
    const AlbumPtr other = window->userAlbums.first();
    ASSERT_NE(other->albumid, shown->albumid);
    const QString otherName = other->albumname;

    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("After"), QStringLiteral("Client"), QStringLiteral("c@velbo.test"),
         QStringLiteral("pw"));
    click(dialog->QzButtonEditAlbum);

    EXPECT_EQ(messages, QStringList{WindowEditAlbumDetails::updatedMessage});
    EXPECT_TRUE(closed(dialog));
    for (const AlbumPtr& entry : {shown, twin}) {
        EXPECT_EQ(entry->albumname, QStringLiteral("After"));
        EXPECT_EQ(entry->clientname, QStringLiteral("Client"));
        EXPECT_EQ(entry->clientemail, QStringLiteral("c@velbo.test"));
        EXPECT_EQ(entry->clientpasscode, QStringLiteral("pw"));
    }
    EXPECT_EQ(other->albumname, otherName);
    EXPECT_EQ(stored(shown->albumid).name, "After");
}

TEST_F(EditAlbumDetailsDialog, EmptyFieldsAreSentAsEmptyValuesInTheFieldsOrder) {
    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    fill(dialog, QString(), QString(), QString(), QString());
    click(dialog->QzButtonEditAlbum);
    const auto requests = service.requestsTo(AlbumDetailsRequest::path);
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> keys;
    // The form keeps insertion order, so the keys must come in exactly this order, with empty
    // fields still sent as empty values.
    for (const auto& [key, value] : requests.front().form)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"albumid", "user_email", "newpw", "clientname", "clientemail",
                                              "albumname"}));
    EXPECT_EQ(requests.front().field("newpw"), "");
    EXPECT_EQ(requests.front().field("albumname"), "");
    EXPECT_EQ(messages, QStringList{WindowEditAlbumDetails::updatedMessage});
    // An empty name is stored on the service and copied to the album in the list as well.
    EXPECT_EQ(stored(shown->albumid).name, "");
    EXPECT_TRUE(shown->albumname.isEmpty());
}

TEST_F(EditAlbumDetailsDialog, AnyOtherReplyShowsTheFailureAndKeepsTheDialogAndTheListAsTheyWere) {
    struct Case {
        const char* name;
        LocalService::Fault fault;
        int timeoutSeconds; ///< 0: the hang bound; an empty reply waits its time-out once more
        QString reason;     ///< said after the failure message; empty: nothing after it
    };
    // This reply stops after three bytes, so it arrives incomplete.
    LocalService::Fault cut{LocalService::FaultKind::CutAt};
    cut.bytes = 3;
    const Case cases[] = {
        {"an error page",
         {LocalService::FaultKind::ServerError},
         0,
         "Velbo answered with an error page: 500 Internal Server Error"},
        {"a network's sign-in page",
         {LocalService::FaultKind::SignInPage},
         0,
         "Velbo answered with an error page: Guest Wi-Fi & Sign-in"},
        {"a reply cut off", cut, 0, "The reply from Velbo was cut off, Please check your Connection"},
        {"a dropped connection", {LocalService::FaultKind::Drop}, 1, {}},
        {"silence", {LocalService::FaultKind::Silence}, 1, {}},
    };
    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        service.setFault(AlbumDetailsRequest::path, c.fault);
        // Drop and Silence give no reply at all, so the time-out is cut to one second to keep the
        // wait short. It is set back to the hang bound right after the click.
        if (c.timeoutSeconds > 0)
            window->testTimeoutSeconds = c.timeoutSeconds;
        QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
        ASSERT_TRUE(dialog);
        fill(dialog, QStringLiteral("Typed"), QStringLiteral("C"), QStringLiteral("e"), QStringLiteral("p"));
        click(dialog->QzButtonEditAlbum);
        window->testTimeoutSeconds = testsupport::hangSeconds;
        service.clearFaults();
        // The failure message comes alone, or is followed by a newline and the reason the reply
        // gave.
        EXPECT_EQ(messages,
                  QStringList{c.reason.isEmpty() ? WindowEditAlbumDetails::failedMessage
                                                 : WindowEditAlbumDetails::failedMessage + "\n" + c.reason});
        // After a failure the dialog stays open with the typed text and an enabled Update button,
        // and the album in the list keeps its old name.
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->TextFieldalbumname->text(), QStringLiteral("Typed"));
        EXPECT_TRUE(dialog->QzButtonEditAlbum->isEnabled());
        EXPECT_EQ(shown->albumname, QStringLiteral("Before"));
        dialog->close();
    }
}

TEST_F(EditAlbumDetailsDialog, CancelSendsNothingAndChangesNothing) {
    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("Never"), QString(), QString(), QString());
    click(dialog->QzButtonCancel);
    EXPECT_TRUE(closed(dialog));
    EXPECT_TRUE(service.requestsTo(AlbumDetailsRequest::path).empty());
    EXPECT_EQ(shown->albumname, QStringLiteral("Before"));
}

TEST_F(EditAlbumDetailsDialog, TheAlbumWhoseIdWasSentIsUpdatedWhateverIsCurrentWhenTheReplyComes) {
    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    const AlbumPtr other = window->userAlbums.first();
    const QString otherName = other->albumname;
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("After"), QStringLiteral("C"), QStringLiteral("e"), QStringLiteral("p"));
    // The details request is held so that the checks below run while it is out.
    service.setFault(AlbumDetailsRequest::path, {LocalService::FaultKind::Hold});
    bool checked = false;
    testsupport::whenReady(
        dialog, [&] { return service.held(AlbumDetailsRequest::path) == 1; },
        [&] {
            // Nothing may close the dialog or send again under the request.
            EXPECT_TRUE(DialogRun::busy());
            EXPECT_TRUE(dialog->requestUnderWay());
            EXPECT_FALSE(dialog->QzButtonEditAlbum->isEnabled());
            EXPECT_FALSE(dialog->QzButtonCancel->isEnabled());
            EXPECT_FALSE(dialog->close());
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible());
            // A second Update pressed during the request must send nothing; only one request is
            // counted afterwards.
            dialog->QzButtonEditAlbum_action();
            // Another album becomes current while the reply is on its way.
            window->currentAlbum = other;
            checked = true;
            service.clearFaults();
            service.release();
        });
    click(dialog->QzButtonEditAlbum);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(DialogRun::busy());
    EXPECT_EQ(service.requestsTo(AlbumDetailsRequest::path).size(), 1u);
    EXPECT_EQ(shown->albumname, QStringLiteral("After"));
    EXPECT_EQ(other->albumname, otherName);
    EXPECT_EQ(stored(shown->albumid).name, "After");
    EXPECT_EQ(stored(other->albumid).name, otherName.toStdString());
    EXPECT_TRUE(closed(dialog));
}

TEST_F(EditAlbumDetailsDialog,
       TheDialogOfAnAlbumDeletedWhileItWaitedSendsNothingAndTheOtherAlbumKeepsItsDetails) {
    const AlbumPtr doomed = showDetailsAlbum();
    ASSERT_TRUE(doomed);
    const auto before = storedDetails();
    // Holding the delete keeps deleteAlbum waiting, so the dialogs are tried on an album that is
    // about to go.
    service.setFault(Endpoints::deleteAlbum, {LocalService::FaultKind::Hold});
    QPointer<WindowEditAlbumDetails> dialog;
    int pencilBeeps = -1;
    qsizetype pencilDialogs = -1;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::deleteAlbum) == 1; },
        [&] {
            // The pencil does not open it on an album about to go...
            const int beepsBefore = beeps;
            // The pencil button beeps and opens no dialog while the delete waits.
            window->QzButtonEditAlbum_action();
            pencilBeeps = beeps - beepsBefore;
            pencilDialogs = window->findChildren<WindowEditAlbumDetails*>().size();
            // ...but a dialog may already be open on it.
            dialog = DialogOpeners::openEditAlbumDetails(*window);
            service.clearFaults();
            service.release();
        });
    // The delete returns only after the callback above releases the hold.
    window->deleteAlbum();
    EXPECT_EQ(pencilBeeps, 1);
    EXPECT_EQ(pencilDialogs, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->TextFieldalbumname->text(), QStringLiteral("Before"));
    // The first album has taken the deleted one's place.
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(window->currentAlbum, window->userAlbums.first());
    ASSERT_NE(window->currentAlbum->albumid, doomed->albumid);
    const QString firstName = window->currentAlbum->albumname;

    expectRefused(dialog, QStringLiteral("Before"), [&] {
        // Only the deleted album has left the service.
        auto rest = before;
        // The expected rows are the rows from before the delete, minus the deleted album's row,
        // which is matched on its id text.
        std::erase_if(rest, [&](const auto& row) { return row[0] == std::to_string(doomed->albumid); });
        return rest;
    }());
    EXPECT_EQ(window->currentAlbum->albumname, firstName);
}

TEST_F(EditAlbumDetailsDialog, AnAlbumGoneFromTheListOrASignInChangedSendsNothing) {
    struct Case {
        const char* name;
        std::function<bool(const AlbumPtr& opened)> meanwhile;
    };
    const Case cases[] = {
        {"deleted on another computer, the list reloaded",
         [this](const AlbumPtr& opened) { return deleteElsewhere(opened->albumid) && window->loadAlbums(); }},
        {"signed out",
         [this](const AlbumPtr&) {
             window->Logoff();
             return true;
         }},
        {"signed out and in again to the same account, which still lists the album",
         [this](const AlbumPtr& opened) {
             window->Logoff();
             if (!signInAs(LocalService::sampleEmail, LocalService::samplePassword))
                 return false;
             window->currentAlbum = window->userAlbums.first();
             return std::ranges::any_of(window->userAlbums,
                                        [&](const AlbumPtr& e) { return e->albumid == opened->albumid; });
         }},
        {"signed in to another account",
         [this](const AlbumPtr&) {
             window->Logoff();
             if (!signInAs(LocalService::secondEmail, LocalService::secondPassword))
                 return false;
             window->currentAlbum = window->userAlbums.first();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A previous case may have left the window signed out or signed in to the second account,
        // so each case signs in to the sample account again first.
        if (!window->isLoggedInUser || window->userEmail != LocalService::sampleEmail) {
            ASSERT_TRUE(signInAs(LocalService::sampleEmail, LocalService::samplePassword));
        }
        const AlbumPtr opened = showDetailsAlbum();
        ASSERT_TRUE(opened);
        QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
        ASSERT_TRUE(dialog);
        // The case counts only if its change of account or list succeeded.
        ASSERT_TRUE(c.meanwhile(opened));
        expectRefused(dialog, QStringLiteral("Before"), storedDetails());
    }
}

TEST_F(EditAlbumDetailsDialog, AnotherListedAlbumOnShowWhenUpdateIsPressedKeepsItsDetails) {
    const AlbumPtr opened = showDetailsAlbum();
    ASSERT_TRUE(opened);
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    // A load of another album has finished meanwhile.
    const AlbumPtr other = window->userAlbums.first();
    ASSERT_NE(other->albumid, opened->albumid);
    const album otherBefore = *other;
    window->currentAlbum = other;
    // Only the opened album's stored row is expected to change, and it must take all four typed
    // texts.
    auto expected = storedDetails();
    for (auto& row : expected)
        if (row[0] == std::to_string(opened->albumid))
            row = {row[0], "After", "Client", "c@velbo.test", "pw"};

    fill(dialog, QStringLiteral("After"), QStringLiteral("Client"), QStringLiteral("c@velbo.test"),
         QStringLiteral("pw"));
    click(dialog->QzButtonEditAlbum);

    EXPECT_EQ(messages, QStringList{WindowEditAlbumDetails::updatedMessage});
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(storedDetails(), expected);
    const auto requests = service.requestsTo(AlbumDetailsRequest::path);
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the opened album's id. The opened entry is updated, while the current
    // album and its four details stay as they were.
    EXPECT_EQ(requests.front().field("albumid"), std::to_string(opened->albumid));
    EXPECT_EQ(opened->albumname, QStringLiteral("After"));
    EXPECT_EQ(opened->clientpasscode, QStringLiteral("pw"));
    EXPECT_EQ(window->currentAlbum, other);
    EXPECT_EQ(other->albumname, otherBefore.albumname);
    EXPECT_EQ(other->clientname, otherBefore.clientname);
    EXPECT_EQ(other->clientemail, otherBefore.clientemail);
    EXPECT_EQ(other->clientpasscode, otherBefore.clientpasscode);
}
} // namespace
