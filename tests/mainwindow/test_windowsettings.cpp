// The "My Account" sign-in window: confirming, cancelling, the password reset and its openers.
#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include "endpoints.h"
#include "globals.h"
#include "mainmenubar.h"
#include "passwordreset.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "windowemailclient.h"
#include "windowfixture.h"
#include "windowsettings.h"

namespace {
constexpr const char* resetPath = "/crm_scripts/velbo/velboForgotPWUpdatePW.php";
constexpr const char* required = "Username and password are required.";
constexpr const char* refused = "Error updating Velbo : Sorry the admin email and password do not match";

class SignInWindow : public WindowTest {
protected:
    /// A sign-in window over the main window, as the openers make it.
    QPointer<WindowSettings> openWindow(const QString& email = {}, const QString& password = {}) {
        return WindowSettings::open(window, email, password);
    }

    /// Whether the window has closed (and so deleted itself).
    static bool closed(const QPointer<WindowSettings>& settings) {
        // Closing only posts a deferred delete, so the window would still exist at this point.
        // Flushing DeferredDelete events makes any pending deletion happen now, which lets a null
        // QPointer mean the window has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return settings.isNull();
    }

    // Reads back the address that a sign-in stored in preferences. Tests use an empty result to
    // show that a failed or skipped sign-in wrote nothing.
    QString storedEmail() const { return App::get().prefs->getValue(QStringLiteral("email")); }
    QString storedPassword() const {
        // The stored password is kept in encrypted form, which the success test checks. It is
        // decrypted with the same helper before being compared with the plain sample password.
        return Globals::PWencryption(App::get().prefs->getValue(QStringLiteral("password")),
                                     QStringLiteral("decrypt"));
    }
    // Counts every request recorded at the sign-in endpoint, held or failed ones included. Tests
    // compare this count before and after an action instead of assuming it starts at zero.
    size_t signInRequests() const { return service.requestsTo(Endpoints::signIn).size(); }
};

// One pair of field contents in which at least one field is empty, fed to the empty-field test.
struct EmptyFieldCase {
    const char* email;
    const char* password;
};

// Quotes both fields so that gtest output shows empty values visibly.
void PrintTo(const EmptyFieldCase& c, std::ostream* out) {
    *out << '"' << c.email << "\" / \"" << c.password << '"';
}

class SignInWindowEmptyFields : public SignInWindow, public ::testing::WithParamInterface<EmptyFieldCase> {};

TEST_P(SignInWindowEmptyFields, AskForBothAndSendNothing) {
    QPointer<WindowSettings> settings = openWindow(GetParam().email, GetParam().password);
    // Three confirms in a row: the click, then Return in each field. Each confirm must show the
    // message once and send nothing.
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    // Return in either field confirms the same way.
    QTest::keyClick(settings->TextField1, Qt::Key_Return);
    QTest::keyClick(settings->TextField2, Qt::Key_Return);
    // QStringList(3, required) holds three copies of the message, one for each confirm.
    EXPECT_EQ(messages, QStringList(3, required));
    EXPECT_EQ(signInRequests(), 0u);
    EXPECT_FALSE(closed(settings));
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(window->userEmail.isEmpty());
}

// Covers both fields empty, only the password empty, and only the address empty.
INSTANTIATE_TEST_SUITE_P(SignIn, SignInWindowEmptyFields,
                         ::testing::Values(EmptyFieldCase{"", ""},
                                           EmptyFieldCase{LocalService::sampleEmail, ""},
                                           EmptyFieldCase{"", LocalService::samplePassword}));

TEST_F(SignInWindow, OnlyReturnInAFieldConfirms) {
    // A non-empty password gets past the empty-field check, so any wrong confirm would show up as
    // a sign-in request.
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, QStringLiteral("x"));
    // The focus starts in the hidden field, and neither it nor the keypad's Enter confirms.
    EXPECT_TRUE(settings->FirstTabOrder->hasFocus() || !settings->isActiveWindow());
    QTest::keyClick(settings->FirstTabOrder, Qt::Key_Return);
    // Key_Enter with KeypadModifier is the keypad's Enter, a different key from Key_Return.
    QTest::keyClick(settings->TextField1, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(settings->TextField2, Qt::Key_Enter, Qt::KeypadModifier);
    // No request and no message means none of the three keys reached the confirm path.
    EXPECT_EQ(signInRequests(), 0u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(closed(settings));
}

TEST_F(SignInWindow, RightCredentialsSignInStoreThemAndLoadTheAlbums) {
    QPointer<WindowSettings> settings = openWindow();
    QTest::keyClicks(settings->TextField1, LocalService::sampleEmail);
    QTest::keyClicks(settings->TextField2, LocalService::samplePassword);
    // The checks below run straight after this call, so the whole sign-in, its reply included,
    // must have finished by the time keyClick returns.
    QTest::keyClick(settings->TextField2, Qt::Key_Return);

    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->userEmail, LocalService::sampleEmail);
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Logged in as ") + LocalService::sampleEmail);
    EXPECT_EQ(storedEmail(), LocalService::sampleEmail);
    // The raw stored value must differ from the plain password, which shows it was encrypted
    // before being saved.
    EXPECT_NE(App::get().prefs->getValue(QStringLiteral("password")), LocalService::samplePassword);
    EXPECT_EQ(storedPassword(), LocalService::samplePassword);
    // Saved to the file, not only kept in memory.
    Preferences reread;
    EXPECT_EQ(reread.getValue(QStringLiteral("email")), LocalService::sampleEmail);
    // The service returns a standard container, so its size is cast to qsizetype for the
    // comparison.
    EXPECT_EQ(window->userAlbums.size(), qsizetype(service.albumsOf(LocalService::sampleEmail).size()));
    ASSERT_TRUE(window->currentAlbum);
    // After a sign-in, the first loaded album becomes the current one.
    EXPECT_EQ(window->currentAlbum, window->userAlbums.first());
    EXPECT_TRUE(closed(settings));
}

TEST_F(SignInWindow, WrongCredentialsKeepTheWindowAndThePreferences) {
    // LoadUser fills userAlbums after the fixture's sign-in, so the album count can be compared
    // after the refused attempt.
    ASSERT_TRUE(signIn());
    window->LoadUser();
    const qsizetype albums = window->userAlbums.size();
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, QStringLiteral("wrong"));
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);

    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_FALSE(closed(settings));
    // The typed password is left in its field after a refusal.
    EXPECT_EQ(settings->TextField2->text(), QStringLiteral("wrong"));
    // Still signed in as before, with the albums it had: nothing typed took effect.
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->userPass, LocalService::samplePassword);
    EXPECT_EQ(window->userAlbums.size(), albums);
    // Neither the fixture's sign-in nor the refused one left an address in preferences.
    EXPECT_TRUE(storedEmail().isEmpty());
}

// Signed in as the sample account, a sign-in as the second one fails in each way a sign-in fails.
// Nothing typed takes effect, neither while the answer is awaited nor after: the window stays the
// sample account's, for the e-mail it writes and for the next silent sign-in.
TEST_F(SignInWindow, ASignInThatFailsChangesNothing) {
    // One way a sign-in can fail: the password typed, the fault set on the sign-in endpoint, and
    // the expected start of what the user is told.
    struct Case {
        const char* name;
        const char* password;
        LocalService::Fault fault;
        const char* said; ///< the start of the message, or of the plain alert
    };
    // The cases are a refused password whose answer is held so it can be inspected mid-wait, an
    // error page, and no answer at all.
    const Case cases[] = {
        {"refusal", "wrong", {LocalService::FaultKind::Hold, 0, 1}, refused},
        {"error page",
         LocalService::secondPassword,
         {LocalService::FaultKind::ServerError, 0, 1},
         "Error Updating Velbo: Velbo answered with an error page"},
        {"no answer",
         LocalService::secondPassword,
         {LocalService::FaultKind::Silence, 0, 1},
         "Error Updating Velbo: Velbo did not answer in time"},
    };
    // No saved template: the e-mail window keeps the CC its opener wrote.
    App::get().prefs->DeleteAllEmailTemplates();
    ASSERT_TRUE(signIn());
    window->LoadUser();
    ASSERT_TRUE(window->currentAlbum);
    // The sample account's admin id, used throughout to tell which account the window is acting
    // as.
    const qint64 sampleId = service.adminIdOf(LocalService::sampleEmail);
    ASSERT_EQ(window->userId, sampleId);
    // Checks every sign-in field at once. It runs both during the wait and after the failure.
    const auto keptAsItWas = [&] {
        EXPECT_TRUE(window->isLoggedInUser);
        EXPECT_EQ(window->userEmail, LocalService::sampleEmail);
        EXPECT_EQ(window->userPass, LocalService::samplePassword);
        EXPECT_EQ(window->userId, sampleId);
        EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Logged in as ") + LocalService::sampleEmail);
    };

    // All cases share one signed-in window, so anything leaked by an earlier case would fail a
    // later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are cleared so that each case sees only its own message or alert.
        messages.clear();
        alerts.clear();
        service.setFault(Endpoints::signIn, c.fault);
        // Recording the count first makes the wait predicate fire on this case's request rather
        // than on one from an earlier case.
        const std::size_t triesBefore = signInRequests();
        QPointer<WindowSettings> settings = openWindow(LocalService::secondEmail, QLatin1String(c.password));
        bool lookedAtDuringTheWait = false;
        // As used here, the action runs while the click below is still waiting for its answer. It
        // inspects the window mid-wait, then releases a held answer.
        testsupport::whenReady(
            settings, [&] { return signInRequests() > triesBefore; },
            [&] {
                keptAsItWas();
                lookedAtDuringTheWait = true;
                service.release();
            });
        // The silence lasts for good, so a short time-out is sure to end it; the others keep the
        // usual one, so that a slow machine's release still comes in time.
        if (c.fault.kind == LocalService::FaultKind::Silence)
            Endpoints::setTestTimeout(Endpoints::signIn, 1);
        QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
        // Clearing right after the click keeps the short time-out away from the later sign-ins in
        // this loop.
        Endpoints::clearTestTimeouts();
        // Only a held answer is sure to be awaited still when the window is looked at.
        if (c.fault.kind == LocalService::FaultKind::Hold) {
            EXPECT_TRUE(lookedAtDuringTheWait);
        }

        ASSERT_FALSE(closed(settings));
        // Some failures are reported as messages and others as plain alerts. Joined together,
        // exactly one entry must appear.
        const QStringList said = messages + alerts;
        ASSERT_EQ(said.size(), 1) << said.join("|").toStdString();
        EXPECT_TRUE(said[0].startsWith(QLatin1String(c.said))) << said[0].toStdString();
        keptAsItWas();
        EXPECT_TRUE(storedEmail().isEmpty());
        // Cancel closes the failed window, so the next case opens a fresh one.
        QTest::mouseClick(settings->QzButtonCancel, Qt::LeftButton);
        ASSERT_TRUE(closed(settings));

        // The e-mail window writes, and sends, from the sample account.
        QPointer<WindowEmailClient> email = WindowEmailClient::openFrom(window);
        ASSERT_TRUE(email);
        // The CC that the opener fills in shows which account the e-mail window acts for.
        EXPECT_EQ(email->TextFieldCC->text(), LocalService::sampleEmail);
        email->TextFieldSubject->setText(QStringLiteral("Your album"));
        email->TextAreaBody->setPlainText(QStringLiteral("Have a look."));
        // The case's fault is still set on the sign-in endpoint. Clearing it lets the send and the
        // silent sign-in below reach the service normally.
        service.clearFaults();
        // Only the growth of the outbox is compared, because earlier cases also sent mail.
        const std::size_t mailsBefore = service.outbox().size();
        email->QzButtonSendEmail_action();
        const auto mails = service.outbox();
        ASSERT_EQ(mails.size(), mailsBefore + 1);
        EXPECT_EQ(mails.back().from, LocalService::sampleEmail);
        // The e-mail window is deleted outright, so nothing from this case remains for the next
        // one.
        delete email.data();

        // A silent sign-in signs in as the sample account.
        window->isLoggedInUser = false;
        ASSERT_TRUE(window->LogIntoVelbo(false));
        EXPECT_EQ(window->userId, sampleId);
    }
}

// Nobody was signed in: nobody is after the failure, and the stored account still signs in silently.
TEST_F(SignInWindow, AFailedSignInWithNobodySignedInLeavesNobodySignedIn) {
    // The sample credentials are set in memory without a sign-in, so isLoggedInUser stays false.
    // The failed attempt must not replace them, since the silent sign-in afterwards relies on
    // them.
    window->userEmail = LocalService::sampleEmail;
    window->userPass = LocalService::samplePassword;
    QPointer<WindowSettings> settings = openWindow(LocalService::secondEmail, QStringLiteral("wrong"));
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In"));
    ASSERT_TRUE(window->LogIntoVelbo(false));
    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
}

// A Logout while the answer is awaited stays: the sign-in that comes after it is not taken.
TEST_F(SignInWindow, ALogoutDuringTheWaitStays) {
    ASSERT_TRUE(signIn());
    window->LoadUser();
    // The second account's answer is held so that the logout can happen in the middle of the wait.
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::Hold, 0, 1});
    QPointer<WindowSettings> settings = openWindow(LocalService::secondEmail, LocalService::secondPassword);
    testsupport::whenReady(
        settings, [this] { return service.held(Endpoints::signIn) == 1; },
        [&] {
            // Logs out through the menu bar item, as a user would, while the answer is still held.
            MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
            // Released only after the logout, so the successful answer arrives at a signed-out
            // window and must not be taken.
            service.release();
        });
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_TRUE(window->userEmail.isEmpty());
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In"));
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_TRUE(storedEmail().isEmpty());
}

TEST_F(SignInWindow, TheSignedInCredentialsOnlyClose) {
    ASSERT_TRUE(signIn());
    // Clears earlier requests so that only requests from this test's confirms are counted.
    service.clearRequests();
    // The address in any letter case; the password exactly.
    const QString upperEmail = QString::fromUtf8(LocalService::sampleEmail).toUpper();
    const QString exactPassword = QString::fromUtf8(LocalService::samplePassword);
    for (const auto& [email, password] :
         {std::pair{QString::fromUtf8(LocalService::sampleEmail), exactPassword},
          std::pair{upperEmail, exactPassword}}) {
        QPointer<WindowSettings> settings = openWindow(email, password);
        // Confirming the account already signed in, with its address in either letter case, just
        // closes the window. The count checked after the loop shows that no request went out.
        QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
        EXPECT_TRUE(closed(settings)) << email.toStdString();
    }
    EXPECT_EQ(signInRequests(), 0u);
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_TRUE(storedEmail().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SignInWindow, APasswordInAnotherLetterCaseIsAnotherPassword) {
    ASSERT_TRUE(signIn());
    service.clearRequests();
    const QString upperPassword = QString::fromUtf8(LocalService::samplePassword).toUpper();
    // Upper-casing must actually change the password; otherwise this test would prove nothing.
    ASSERT_NE(upperPassword, QString::fromUtf8(LocalService::samplePassword));
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, upperPassword);
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    // One request: a password that differs only in letter case counts as a new sign-in.
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_EQ(window->userPass, LocalService::samplePassword) << "a refused password takes no place";
}

TEST_F(SignInWindow, TheForgotPasswordLabelShowsItsWholeText) {
    QPointer<WindowSettings> settings = openWindow();
    const QLabel* label = settings->Label3;
    const QFontMetrics metrics(label->font());
    // The label's contents area must be at least as wide and as tall as its text in the label's
    // own font.
    EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text()));
    EXPECT_GE(label->contentsRect().height(), metrics.height());
    // right() gives the last pixel column, so adding 1 gives the label's outer right edge.
    EXPECT_EQ(label->geometry().right() + 1, 453) << "in line with the boxes above";
}

TEST_F(SignInWindow, PressesWhileTheSignInWaitsAreIgnoredAndTheWindowStays) {
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::Hold, 0, 0});
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, LocalService::samplePassword);
    size_t sentWhileWaiting = 0;
    bool aliveAfterCancel = false;
    testsupport::whenReady(
        settings, [this] { return service.held(Endpoints::signIn) == 1; },
        [&] {
            // The click, the Return and the Cancel all happen while the first confirm is still
            // waiting. None of them may send a second request.
            QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
            QTest::keyClick(settings->TextField2, Qt::Key_Return);
            QTest::mouseClick(settings->QzButtonCancel, Qt::LeftButton);
            // If Cancel had deleted the window during the wait, this flush would make it null now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterCancel = !settings.isNull();
            sentWhileWaiting = signInRequests();
            // The fault is cleared before the release, so the held request completes normally.
            service.clearFaults();
            service.release();
        });
    // Return in the address field starts the first confirm, and the action above runs inside it.
    QTest::keyClick(settings->TextField1, Qt::Key_Return);
    EXPECT_EQ(sentWhileWaiting, 1u);
    EXPECT_TRUE(aliveAfterCancel) << "its own handler still waits";
    EXPECT_EQ(signInRequests(), 1u);
    // Once that handler has returned, the window is gone and the sign-in has taken effect.
    EXPECT_TRUE(closed(settings));
    EXPECT_TRUE(window->isLoggedInUser);
}

TEST_F(SignInWindow, ASecondResetWhileOneWaitsSendsNothing) {
    service.setFault(resetPath, {LocalService::FaultKind::Hold, 0, 0});
    // An address the service does not know, which gives the not-found reply.
    QPointer<WindowSettings> settings = openWindow(QStringLiteral("nobody@velbo.test"));
    size_t sentWhileWaiting = 0;
    bool aliveAfterCancel = false;
    testsupport::whenReady(
        settings, [this] { return service.held(resetPath) == 1; },
        [&] {
            // Calls the label's handler directly, as a second reset while the first one waits.
            settings->Label3_MouseUp();
            QTest::mouseClick(settings->QzButtonCancel, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterCancel = !settings.isNull();
            sentWhileWaiting = service.requestsTo(resetPath).size();
            service.clearFaults();
            service.release();
        });
    QTest::mouseClick(settings->Label3, Qt::LeftButton);
    EXPECT_EQ(sentWhileWaiting, 1u);
    EXPECT_TRUE(aliveAfterCancel);
    EXPECT_EQ(service.requestsTo(resetPath).size(), 1u);
    // Only the first reset's reply is shown; the second reset showed nothing.
    EXPECT_EQ(messages, QStringList{"Hmm, this email was not found."});
    EXPECT_TRUE(closed(settings));
}

TEST_F(SignInWindow, CancelClosesAndChangesNothing) {
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, LocalService::samplePassword);
    // Escape leaves the window open; only Cancel closes it.
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_FALSE(closed(settings));
    QTest::mouseClick(settings->QzButtonCancel, Qt::LeftButton);
    EXPECT_TRUE(closed(settings));
    EXPECT_EQ(signInRequests(), 0u);
    EXPECT_TRUE(window->userEmail.isEmpty());
    EXPECT_FALSE(window->isLoggedInUser);
}

TEST_F(SignInWindow, CancelDuringTheSignInKeepsTheSignIn) {
    // Cancel is clicked while the sign-in waits at the service; then the reply comes.
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::Hold, 0, 1});
    QPointer<WindowSettings> settings = openWindow(LocalService::sampleEmail, LocalService::samplePassword);
    testsupport::whenReady(
        settings, [this] { return service.held(Endpoints::signIn) == 1; },
        [this, &settings] {
            // Cancel is pressed and its deferred deletion flushed before the held answer is
            // released.
            QTest::mouseClick(settings->QzButtonCancel, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            service.release();
        });
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    // The sign-in still completes after the Cancel: it stores the address and loads the albums.
    EXPECT_TRUE(closed(settings));
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(storedEmail(), LocalService::sampleEmail);
    EXPECT_FALSE(window->userAlbums.isEmpty());
}

TEST_F(SignInWindow, ResetWithoutAnAddressSendsNothing) {
    QPointer<WindowSettings> settings = openWindow();
    // With the address field empty, the reset shows a message and sends nothing. The label stays
    // enabled so the user can try again.
    QTest::mouseClick(settings->Label3, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"We can't look you up without knowing your email address :)"});
    EXPECT_TRUE(service.requestsTo(resetPath).empty());
    EXPECT_FALSE(closed(settings));
    EXPECT_TRUE(settings->Label3->isEnabled());
}

struct ResetCase {
    const char* email; ///< "client" stands for a sample album's client address
    const char* message;
    LocalService::FaultKind fault;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << '"' << c.email << "\" fault " << int(c.fault);
}

class SignInWindowReset : public SignInWindow, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(SignInWindowReset, ShowsTheReplysMessageAndCloses) {
    const ResetCase& c = GetParam();
    QString email = QString::fromUtf8(c.email);
    if (email == QStringLiteral("client"))
        email = QString::fromStdString(service.albumsOf(LocalService::sampleEmail).front().clientEmail);
    service.setFault(resetPath, {c.fault, 0, 1});
    // A silence lasts for good, so the short time-out is sure to end it.
    if (c.fault == LocalService::FaultKind::Silence)
        Endpoints::setTestTimeout(PasswordReset::path, 1);
    QPointer<WindowSettings> settings = openWindow(email);
    QTest::mouseClick(settings->Label3, Qt::LeftButton);

    // Exactly one message, identical to the case's text, including the fault detail after the line
    // break.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    const auto requests = service.requestsTo(resetPath);
    ASSERT_EQ(requests.size(), 1u);
    // The form must carry only user_email, holding the address exactly as typed, blanks included.
    EXPECT_EQ(requests[0].form, (decltype(requests[0].form){{"user_email", email.toStdString()}}));
    EXPECT_TRUE(closed(settings));
    // A password reset never triggers a sign-in request.
    EXPECT_EQ(signInRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SignIn, SignInWindowReset,
    ::testing::Values(
        ResetCase{LocalService::sampleEmail,
                  "Your password has been reset. Please check your email for your new password.",
                  LocalService::FaultKind::None},
        ResetCase{"client", "This looks like an email for your client", LocalService::FaultKind::None},
        ResetCase{"nobody@velbo.test", "Hmm, this email was not found.", LocalService::FaultKind::None},
        // Blanks are an address too: they are sent as typed.
        ResetCase{"   ", "Hmm, this email was not found.", LocalService::FaultKind::None},
        ResetCase{LocalService::sampleEmail, "Please Try again later", LocalService::FaultKind::Silence},
        ResetCase{LocalService::sampleEmail,
                  "Please Try again later\nVelbo answered with an error page: 500 Internal Server Error",
                  LocalService::FaultKind::ServerError},
        ResetCase{LocalService::sampleEmail,
                  "Please Try again later\nVelbo answered with an error page: Guest Wi-Fi & Sign-in",
                  LocalService::FaultKind::SignInPage}));

TEST_F(SignInWindow, ResetShowsTheWheelAndDisablesTheLabelWhileItWaits) {
    // The window is looked at while the reset waits at the service; then the reply comes.
    service.setFault(resetPath, {LocalService::FaultKind::Hold, 0, 1});
    QPointer<WindowSettings> settings = openWindow(QStringLiteral("nobody@velbo.test"));
    bool wheelShown = false;
    bool labelDisabled = false;
    testsupport::whenReady(
        settings, [this] { return service.held(resetPath) == 1; },
        [&] {
            // Both states are captured in the middle of the wait, because they are expected to
            // change once the reply arrives.
            wheelShown = settings->ProgressWheel1->isVisible();
            labelDisabled = !settings->Label3->isEnabled();
            service.release();
        });
    // Before the click the wheel is hidden.
    EXPECT_FALSE(settings->ProgressWheel1->isVisible());
    QTest::mouseClick(settings->Label3, Qt::LeftButton);
    EXPECT_TRUE(wheelShown);
    EXPECT_TRUE(labelDisabled);
    EXPECT_TRUE(closed(settings));
}

TEST_F(SignInWindow, OpenWithoutAStoredSignInOpensItWithoutWaiting) {
    window->Open(); // returns while the window is still open
    // The sign-in window is a child of the main window, so findChild locates it after Open has
    // returned.
    auto* settings = window->findChild<WindowSettings*>();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("My Account"));
    EXPECT_TRUE(settings->TextField1->text().isEmpty());
    EXPECT_EQ(signInRequests(), 0u);
    // The main window's canvas shows at the same time as the sign-in window.
    EXPECT_TRUE(window->Canvas1->isVisible());
}

TEST_F(SignInWindow, OpenWithAFailingStoredSignInPrefillsTheAddress) {
    Preferences& prefs = *App::get().prefs;
    prefs.setValue(QStringLiteral("email"), LocalService::sampleEmail);
    // Stores a wrong password, encrypted the same way as a real one, so the startup sign-in is
    // refused.
    prefs.setValue(QStringLiteral("password"), Globals::PWencryption("wrong", QStringLiteral("encrypt")));
    window->Open();
    auto* settings = window->findChild<WindowSettings*>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->TextField1->text(), LocalService::sampleEmail);
    EXPECT_TRUE(settings->TextField2->text().isEmpty());
    // One request from the stored sign-in. Its refusal shows no message; instead the window opens
    // with the address already filled in.
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SignInWindow, LogoutMenuItemSignsOut) {
    ASSERT_TRUE(signIn());
    // The Logout item is triggered through the menu bar, the same path a user takes.
    MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_TRUE(window->userEmail.isEmpty());
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In"));
}
} // namespace
