// An "Email Client" window belongs to the account signed in when it opened: it goes when that
// account goes, and sends nothing for another one.
#include <QAction>
#include <QTest>

#include "emailfixture.h"
#include "mainmenubar.h"
#include "qzbutton.h"
#include "qztextarea.h"
#include "qztextfield.h"

namespace {
using EmailClientAccount = EmailTest;

void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void logout() {
    MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
}

TEST_F(EmailClientAccount, LogoutClosesTheWindowAndSendsNothing) {
    addClientAlbum("Bo", "bo@client.test", "secret-1");
    openEmailWindow();
    logout();
    ASSERT_FALSE(window->isLoggedInUser);
    EXPECT_TRUE(emailWindow.isNull() || !emailWindow->isVisible()) << "the client's password stays on show";
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

// The window is still there, as it is when Send was pressed just before the change came; Send is
// called directly.
TEST_F(EmailClientAccount, ASendForAnAccountNoLongerSignedInSendsNothing) {
    struct Case {
        const char* change;
        std::function<void(WindowMain*)> apply;
    };
    const Case cases[] = {
        {"Logout", [](WindowMain*) { logout(); }},
        {"sign-in as the second account",
         [](WindowMain* main) {
             // As Create's silent sign-in finds the main window's credentials.
             main->isLoggedInUser = false;
             main->userEmail = LocalService::secondEmail;
             main->userPass = LocalService::secondPassword;
             ASSERT_TRUE(main->LogIntoVelbo(false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(window->isLoggedInUser || signIn());
        addClientAlbum("Bo", "bo@client.test", "secret-1");
        WindowEmailClient* w = openEmailWindow();
        messages.clear();
        c.apply(window);
        ASSERT_FALSE(emailWindow.isNull());

        w->QzButtonSendEmail_action();
        EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
        EXPECT_TRUE(clientMails(service).empty());
        EXPECT_EQ(messages, QStringList{WindowEmailClient::goneAccountMessage});
        EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
        // Back to the sample account for the next case.
        window->Logoff();
    }
}

// A send under way when the account goes ends first, with the address it started from, and the
// window closes after it, whether the send went through or its outcome is unknown.
TEST_F(EmailClientAccount, ALogoutWhileASendWaitsLetsItEndThenClosesTheWindow) {
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
        bool cutShort; ///< the reply never comes; the socket is closed under the send
    };
    const Case cases[] = {
        {"answered", LocalService::FaultKind::Hold, false},
        {"unknown outcome", LocalService::FaultKind::ActThenSilence, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->isLoggedInUser || signIn());
        addClientAlbum("Bo", "bo@client.test", "secret-1");
        WindowEmailClient* w = openEmailWindow();
        const std::size_t mailedBefore = clientMails(service).size();
        service.setFault(ClientEmailRequest::path, {c.fault, 0, 1});
        bool openDuringTheSend = false;
        testsupport::whenReady(
            w,
            [&] {
                return c.cutShort ? clientMails(service).size() == mailedBefore + 1
                                  : service.held(ClientEmailRequest::path) == 1;
            },
            [&] {
                logout();
                openDuringTheSend = !emailWindow.isNull() && w->isVisible() && w->sending();
                if (c.cutShort)
                    w->socketForEmail.close();
                else
                    service.release();
            });
        click(w->QzButtonSendEmail);

        EXPECT_TRUE(openDuringTheSend);
        EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
        const auto mails = clientMails(service);
        ASSERT_EQ(mails.size(), mailedBefore + 1);
        EXPECT_EQ(mails.back().from, LocalService::sampleEmail);
        EXPECT_EQ(mails.back().to, "bo@client.test");
        EXPECT_FALSE(messages.contains(WindowEmailClient::goneAccountMessage));
        service.clearFaults();
        messages.clear();
    }
}

// The templates belong to this computer: an editor open over the window keeps its edits when the
// window goes, and they are saved as for any other editor.
TEST_F(EmailClientAccount, ATemplateEditorOverTheWindowStaysWithItsEdits) {
    addClientAlbum("Bo", "bo@client.test", "secret-1");
    WindowEmailClient* w = openEmailWindow();
    menuChoice = [](const QStringList& items) { return int(items.size() - 1); };
    w->CanvasETs_MouseDown(0, 0);
    QPointer<WindowEmailTemplates> editor = WindowEmailTemplates::openEditor();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->wec, w);
    const QString edited = QStringLiteral("Hi <<FIRST_NAME>>, edited before the sign-out.");
    editor->TextAreaBody->setPlainText(edited);
    const QString name = editor->TextFieldEmailTemplateName->text();

    logout();
    ASSERT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    ASSERT_TRUE(editor) << "the editor went with the window";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->TextAreaBody->toPlainText(), edited);
    EXPECT_EQ(editor->TextFieldEmailTemplateName->text(), name);
    EXPECT_TRUE(editor->wec.isNull());
    EXPECT_EQ(WindowEmailTemplates::openEditor(), editor.data());

    click(editor->QzButtonSaveET);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(App::get().prefs->getEmailTemplate(name).body, edited);
}
} // namespace
