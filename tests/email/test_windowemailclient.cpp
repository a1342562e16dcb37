/*
 * Tests of the client e-mail window, built on the shared email fixture. Each test adds a client
 * album, opens the window through the fixture, and then works its fields, its template picker
 * (through menuChoice) and its Send and Cancel buttons. The checks cover the merged text, the
 * mails the local service received, and the messages, beeps and alert pictures the fixture
 * collects. Faults set on the service's client-email path hold a send open or make it fail, so the
 * tests can see the window while it is sending and after a failure. The emailWindow pointer goes
 * null once the window is deleted, and tests wait on that after Send or Cancel.
 */
#include <QLabel>
#include <QTest>

#include "emailfixture.h"
#include "qzbutton.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "weblink.h"

namespace {
using EmailClientWindow = EmailTest;

// Clicks the centre of the control with the left button, so the press goes through the control's
// own mouse handling rather than straight to its action slot.
void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

TEST_F(EmailClientWindow, OpensWithTheSecondSavedTemplateMergedForTheCurrentAlbum) {
    // A fresh store holds the three built-in templates; the second one's cc is empty, so it
    // replaces the photographer's address that the opener put into CC.
    const long long id = addClientAlbum("Bo", "bo@client.test", "secret-1");
    // The main window's firstname signs off the merged body, which ends "Cheers,\nAnn\n". The
    // client's name, "Bo", fills the greeting.
    window->firstname = "Ann";
    WindowEmailClient* w = openEmailWindow();
    ASSERT_TRUE(w->currentEmailTemplate);
    EXPECT_EQ(w->currentEmailTemplate->name, updatedTemplate);
    EXPECT_EQ(w->CanvasETs->caption(), updatedTemplate);
    EXPECT_EQ(w->etNames, (QStringList{newAlbumTemplate, updatedTemplate, jokeTemplate}));
    EXPECT_EQ(w->TextFieldclientEmail->text(), "bo@client.test");
    EXPECT_EQ(w->TextFieldCC->text(), "");
    EXPECT_EQ(w->TextFieldSubject->text(), "Your album has been updated!");
    const QString body = w->TextAreaBody->toPlainText();
    EXPECT_TRUE(body.startsWith("Hi Bo,\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("Please click " + loginLink(17) + " and log")) << body.toStdString();
    EXPECT_TRUE(loginLink(17).endsWith("?c=11"));
    EXPECT_TRUE(body.contains("Email : bo@client.test\nPassword : secret-1\n"));
    EXPECT_TRUE(body.endsWith("Cheers,\nAnn\n")) << body.toStdString();
    // The window keeps the album it was opened for, and album() returns it.
    EXPECT_EQ(w->album()->albumid, id);
}

// With no current album, openFrom returns null and beeps once. With an album, each call makes a
// new visible window whose wm points back at the main window.
TEST_F(EmailClientWindow, TheMainWindowsCommandBeepsWithoutAlbumAndOpensAWindowPerPress) {
    window->currentAlbum.reset();
    EXPECT_EQ(WindowEmailClient::openFrom(window), nullptr);
    EXPECT_EQ(beeps, 1);

    addClientAlbum("Bo", "bo@client.test", "pw");
    QPointer<WindowEmailClient> first = WindowEmailClient::openFrom(window);
    QPointer<WindowEmailClient> second = WindowEmailClient::openFrom(window);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->wm, window);
    EXPECT_EQ(first->TextFieldclientEmail->text(), "bo@client.test");
    EXPECT_EQ(first->TextFieldSubject->text(), "Your album has been updated!");
    // Each window opened here is deleted through the QPointer, because nothing else closes these
    // windows.
    delete first.data();
    delete second.data();
}

// Both one kept template and none leave no template chosen. The picker then shows its manage
// entry, and CC keeps the sample address the opener put in, since no template's empty cc replaced
// it.
TEST_F(EmailClientWindow, WithFewerThanTwoTemplatesNoneIsChosenAndTheOpenersFieldsStay) {
    for (const QStringList& kept : {QStringList{newAlbumTemplate}, QStringList{}}) {
        keepTemplates(kept);
        addClientAlbum("Bo", "bo@client.test", "pw");
        WindowEmailClient* w = openEmailWindow();
        EXPECT_FALSE(w->currentEmailTemplate);
        EXPECT_EQ(w->CanvasETs->caption(), "Manage Email Templates...");
        EXPECT_EQ(w->TextFieldCC->text(), LocalService::sampleEmail);
        EXPECT_EQ(w->TextFieldSubject->text(), "");
        EXPECT_EQ(w->TextAreaBody->toPlainText(), "");
        delete w;
    }
}

// A window built directly already has a template chosen but fills nothing from it. The subject
// appears only after wm is set and loadEmailTemplate runs, so the opener must set wm before
// loading.
TEST_F(EmailClientWindow, CreatedWithoutMainWindowFillsNothingUntilTheOpenerSetsIt) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient w;
    ASSERT_TRUE(w.currentEmailTemplate);
    EXPECT_EQ(w.TextFieldSubject->text(), "");
    EXPECT_EQ(w.TextAreaBody->toPlainText(), "");
    w.wm = window;
    w.loadEmailTemplate();
    EXPECT_EQ(w.TextFieldSubject->text(), "Your album has been updated!");
}

// The second addClientAlbum changes the main window's current album. Merges after that still use
// the album the window captured when it opened, both on a reload and on a picker choice.
TEST_F(EmailClientWindow, MergesFromTheAlbumItOpenedForWhateverTheMainWindowShowsLater) {
    const long long first = addClientAlbum("Bo", "bo@client.test", "bo-secret");
    WindowEmailClient* w = openEmailWindow();
    addClientAlbum("Cy", "cy@client.test", "cy-secret");
    ASSERT_NE(window->currentAlbum->albumid, first);

    // A reload after the editor, and a choice in the picker, both merge again.
    w->loadthestuff(newAlbumTemplate);
    // Index 1 picks the second template in the picker.
    menuChoice = [](const QStringList&) { return 1; };
    w->CanvasETs_MouseDown(0, 0);
    const QString body = w->TextAreaBody->toPlainText();
    EXPECT_TRUE(body.contains("bo-secret")) << body.toStdString();
    EXPECT_FALSE(body.contains("cy")) << body.toStdString();
    EXPECT_EQ(w->album()->albumid, first);
}

// Tags are replaced in a single pass. The <<CLIENT_PASSWORD>> inside the client's name stays as
// typed, and the password appears only once. The markup is shown as literal characters because the
// body is plain text.
TEST_F(EmailClientWindow, MergeIsOnePassAndShownAsPlainText) {
    addClientAlbum("<b>Zoë</b> & <<CLIENT_PASSWORD>>", "z@client.test", "pw&<i>");
    WindowEmailClient* w = openEmailWindow();
    const QString body = w->TextAreaBody->toPlainText();
    EXPECT_TRUE(body.startsWith(QString::fromUtf8("Hi <b>Zoë</b> & <<CLIENT_PASSWORD>>,\n")))
        << body.toStdString();
    EXPECT_TRUE(body.contains("Password : pw&<i>\n"));
    EXPECT_EQ(body.count("pw&<i>"), 1) << "the client's name is not searched for tags";
}

// Empty client details are not put in, so each tag is left standing in the body.
TEST_F(EmailClientWindow, EmptyClientDetailsLeaveTheirTags) {
    addClientAlbum("", "", "");
    WindowEmailClient* w = openEmailWindow();
    const QString body = w->TextAreaBody->toPlainText();
    EXPECT_TRUE(body.startsWith("Hi <<FIRST_NAME>>,"));
    EXPECT_TRUE(body.contains("Email : <<CLIENT_EMAIL>>\nPassword : <<CLIENT_PASSWORD>>"));
}

// The mail that arrives shows CC "x;y;z" as "x,y;z": only the first separator became a comma.
// Subject and body are sent as typed.
TEST_F(EmailClientWindow, SendMailsTheFieldsAndClosesAfterAllGood) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->TextFieldCC->setText("x@cc.test;y@cc.test;z@cc.test");
    w->TextFieldSubject->setText("Typed subject");
    w->TextAreaBody->setPlainText("Typed body\n");
    click(w->QzButtonSendEmail);
    // Right after the click the window is already hidden or gone. It is deleted later, so the test
    // then waits for the pointer to clear.
    EXPECT_TRUE(emailWindow.isNull() || !emailWindow->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    const auto mails = clientMails(service);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "bo@client.test");
    EXPECT_EQ(mails[0].from, LocalService::sampleEmail);
    EXPECT_EQ(mails[0].cc, "x@cc.test,y@cc.test;z@cc.test");
    EXPECT_EQ(mails[0].subject, "Typed subject");
    EXPECT_EQ(mails[0].body, "Typed body\n");
    EXPECT_EQ(messages, QStringList{"Email sent ;-)"});
}

// The Hold fault keeps the request open at the service. whenReady runs its checks once one request
// is held, which means during the send. Close, Cancel and a second Send must all do nothing then.
// release lets the first send finish.
TEST_F(EmailClientWindow, WhileSendingTheButtonsAreOffAndCloseIsIgnored) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    service.setFault(ClientEmailRequest::path, {LocalService::FaultKind::Hold, 0, 0});
    bool checked = false;
    testsupport::whenReady(
        w, [&] { return service.held(ClientEmailRequest::path) == 1; },
        [&] {
            EXPECT_TRUE(w->sending());
            EXPECT_FALSE(w->QzButtonSendEmail->isEnabled());
            EXPECT_FALSE(w->QzButtonCancel->isEnabled());
            EXPECT_FALSE(w->close());
            w->QzButtonCancel_action();
            w->QzButtonSendEmail_action();
            EXPECT_TRUE(w->isVisible());
            checked = true;
            service.release();
        });
    // This call blocks until the held request is released, so the checks above run inside it;
    // checked shows that they did.
    w->QzButtonSendEmail_action();
    EXPECT_TRUE(checked);
    EXPECT_EQ(service.requestsTo(ClientEmailRequest::path).size(), 1u)
        << "a press while sending sends nothing";
    EXPECT_EQ(clientMails(service).size(), 1u);
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
}

// A 500 answer leaves the window open with the typed subject and both buttons enabled again. The
// message carries the status line, and one alert picture is shown.
TEST_F(EmailClientWindow, AfterAFailureTheWindowStaysOpenWithTheTypedText) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->TextFieldSubject->setText("Keep me");
    service.setFault(ClientEmailRequest::path, {LocalService::FaultKind::ServerError, 0, 0});
    click(w->QzButtonSendEmail);
    EXPECT_EQ(messages, QStringList{"We were unable to send the email.  Please try again later\n"
                                    "Velbo answered with an error page: 500 Internal Server Error"});
    EXPECT_EQ(alertPictures, QList<bool>{true});
    // Running events for a while gives any queued close the chance to happen, so the checks below
    // show the window really stays open.
    testsupport::runEventsFor(50);
    ASSERT_FALSE(emailWindow.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TextFieldSubject->text(), "Keep me");
    EXPECT_TRUE(w->QzButtonSendEmail->isEnabled());
    EXPECT_TRUE(w->QzButtonCancel->isEnabled());

    // Sending again works once the service answers.
    service.clearFaults();
    click(w->QzButtonSendEmail);
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    ASSERT_EQ(clientMails(service).size(), 1u);
    EXPECT_EQ(clientMails(service)[0].subject, "Keep me");
}

TEST_F(EmailClientWindow, WithoutMainWindowSendSaysItFailedAndStaysOpen) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    // Deleting the main window clears wm, because wm is a QPointer. Send then reports failure
    // without sending any request.
    delete window;
    window = nullptr;
    EXPECT_TRUE(w->wm.isNull());
    click(w->QzButtonSendEmail);
    EXPECT_EQ(messages, QStringList{"We were unable to send the email.  Please try again later"});
    testsupport::runEventsFor(50);
    EXPECT_FALSE(emailWindow.isNull());
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
}

TEST_F(EmailClientWindow, HeaderFieldWithLineBreakIsRefusedAndTheWindowStays) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    // A CR/LF in Subject would add a header line. The window refuses it before any request, with
    // one message that names the field.
    w->TextFieldSubject->setText("Hi\r\nBcc: everyone@x.test");
    click(w->QzButtonSendEmail);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Subject"));
    testsupport::runEventsFor(50);
    EXPECT_FALSE(emailWindow.isNull());
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
}

// The joke template is refused because it is the current template, not because of what it says:
// the edited text is refused too and kept. Choosing item 0 in the picker allows sending again.
TEST_F(EmailClientWindow, TheJokeTemplateIsNeverSentEvenWhenEdited) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->loadthestuff(jokeTemplate);
    w->TextFieldSubject->setText("Edited");
    w->TextAreaBody->setPlainText("Something polite");
    click(w->QzButtonSendEmail);
    EXPECT_EQ(messages,
              QStringList{"We know, it's been a tough day but we can't let you actually send this one ;-)"});
    EXPECT_EQ(alertPictures, QList<bool>{true});
    EXPECT_EQ(w->TextFieldSubject->text(), "Edited");
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());

    // Choosing another template lifts it.
    menuChoice = [](const QStringList&) { return 0; };
    w->CanvasETs_MouseDown(0, 0);
    click(w->QzButtonSendEmail);
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    EXPECT_EQ(clientMails(service).size(), 1u);
}

// Cancel closes and deletes the window with no request to the service.
TEST_F(EmailClientWindow, CancelClosesWithoutSending) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    click(w->QzButtonCancel);
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
}

// A name that is not in the store gives a new default template, shown under the untitled caption
// with the default subject.
TEST_F(EmailClientWindow, LoadingAnUnsavedNameMakesANewDefaultTemplateCurrent) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->loadthestuff("Not saved");
    ASSERT_TRUE(w->currentEmailTemplate);
    EXPECT_EQ(w->CanvasETs->caption(), "Untitled Email Template");
    EXPECT_EQ(w->TextFieldSubject->text(), "View your album online");
}

// A reload replaces Subject and Body from the template but keeps the To address the user typed.
TEST_F(EmailClientWindow, TypedToSurvivesAReloadWhileSubjectAndBodyAreReplaced) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->TextFieldclientEmail->setText("other@client.test");
    w->TextFieldSubject->setText("typed");
    w->loadthestuff(QString());
    EXPECT_EQ(w->TextFieldclientEmail->text(), "other@client.test");
    EXPECT_EQ(w->TextFieldSubject->text(), "Your album has been updated!");
}

// After growing by 200 by 100, each control sits where its locks put it. The window also has no
// close button.
TEST_F(EmailClientWindow, ControlsFollowTheirLocksWhenTheWindowGrows) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->resize(800, 617);
    EXPECT_EQ(w->TextFieldSubject->geometry(), QRect(166, 195, 544, 22));
    EXPECT_EQ(w->TextAreaBody->geometry(), QRect(91, 241, 620, 272));
    EXPECT_EQ(w->QzButtonSendEmail->geometry(), QRect(590, 534, 120, 33));
    EXPECT_EQ(w->Label4->geometry(), QRect(91, 88, 67, 21));
    EXPECT_EQ(w->windowTitle(), "Email Client");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
}
} // namespace
