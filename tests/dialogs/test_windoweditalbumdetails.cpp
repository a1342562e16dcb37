// The "Update Album Details" dialog: how the button fills it, the request, and what changes in the
// main window's album list on each reply.
#include "albumdetailsrequest.h"
#include "dialogfixture.h"
#include "dialogrun.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "windoweditalbumdetails.h"

namespace {
class EditAlbumDetailsDialog : public DialogTest {
protected:
    /// An album of the service in the main window's list, current, as the album page shows it.
    AlbumPtr showDetailsAlbum() {
        const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Before", 0);
        if (!window->loadAlbums())
            return nullptr;
        for (const AlbumPtr& entry : window->userAlbums) {
            if (entry->albumid == id)
                window->currentAlbum = entry;
        }
        service.clearRequests();
        return window->currentAlbum;
    }

    LocalService::AlbumRow stored(long long id) const {
        for (const auto& row : service.albumsOf(LocalService::sampleEmail)) {
            if (row.id == id)
                return row;
        }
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
};

TEST_F(EditAlbumDetailsDialog, TheButtonFillsTheFourFieldsFromTheCurrentAlbum) {
    EXPECT_EQ(DialogOpeners::openEditAlbumDetails(*window), nullptr);
    EXPECT_EQ(beeps, 1);

    const AlbumPtr shown = showDetailsAlbum();
    ASSERT_TRUE(shown);
    shown->clientname = QStringLiteral("Ann & Bob");
    shown->clientemail = QStringLiteral("ann@velbo.test");
    shown->clientpasscode = QStringLiteral("in clear");
    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->TextFieldalbumname->text(), QStringLiteral("Before"));
    EXPECT_EQ(dialog->TextFieldclientName->text(), QStringLiteral("Ann & Bob"));
    EXPECT_EQ(dialog->TextFieldclientEmail->text(), QStringLiteral("ann@velbo.test"));
    EXPECT_EQ(dialog->TextFieldClientPW->text(), QStringLiteral("in clear"));
    EXPECT_EQ(dialog->TextFieldClientPW->echoMode(), QLineEdit::Normal);
    dialog->close();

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
    for (const auto& [key, value] : requests.front().form)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"albumid", "user_email", "newpw", "clientname", "clientemail",
                                              "albumname"}));
    EXPECT_EQ(requests.front().field("newpw"), "");
    EXPECT_EQ(requests.front().field("albumname"), "");
    EXPECT_EQ(messages, QStringList{WindowEditAlbumDetails::updatedMessage});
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
        if (c.timeoutSeconds > 0)
            window->testTimeoutSeconds = c.timeoutSeconds;
        QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
        ASSERT_TRUE(dialog);
        fill(dialog, QStringLiteral("Typed"), QStringLiteral("C"), QStringLiteral("e"), QStringLiteral("p"));
        click(dialog->QzButtonEditAlbum);
        window->testTimeoutSeconds = testsupport::hangSeconds;
        service.clearFaults();
        EXPECT_EQ(messages,
                  QStringList{c.reason.isEmpty() ? WindowEditAlbumDetails::failedMessage
                                                 : WindowEditAlbumDetails::failedMessage + "\n" + c.reason});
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
} // namespace
