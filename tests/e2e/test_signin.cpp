/*
 * Tests how the program signs in at start-up against the local service. StartUp clears the stored
 * preferences, starts the service and points the program at it, and routes message boxes and plain
 * alerts into one list so the tests can check exactly what was shown. A test first writes a
 * sign-in with storeSignIn if it needs one, then calls open to build the main window. The tests
 * cover a silent sign-in, a wrong stored password, no stored sign-in, a password with blanks at
 * its ends, and the distinct messages for a sign-in error page, wrong credentials and a refused
 * connection.
 */
#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "../platform/rawlistener.h"
#include "app.h"
#include "files.h"
#include "globals.h"
#include "localservice.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "system.h"
#include "testsupport.h"
#include "windowmain.h"
#include "windowsettings.h"

namespace {
/// The program's start-up against the local service, with the stored sign-in written first.
class StartUp : public ::testing::Test {
protected:
    // Members are built before SetUp runs, and data is declared before service, so the temporary
    // folder exists when the service is given its path.
    void SetUp() override {
        QDir(preferencesFolder()).removeRecursively();
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        // Every message box answers true, as if the user had agreed, and its text is kept.
        app.messageBox = [this](const QString& message, bool, bool) {
            messages << message;
            return true;
        };
        setPlainAlertHandler([this](const QString& message) { messages << message; });
    }
    // window is still nullptr when open never ran, and deleting nullptr does nothing.
    void TearDown() override {
        delete window;
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        // A no-op handler replaces the one that captures this fixture, which is about to be
        // destroyed.
        setPlainAlertHandler([](const QString&) {});
        service.stop();
    }

    // The password is stored in the encrypted form the program decrypts on the next start.
    void storeSignIn(const QString& email, const QString& password) {
        Preferences prefs;
        prefs.setValue("email", email);
        prefs.setValue("password", Globals::PWencryption(password, "encrypt"));
        prefs.save();
    }

    // The application is opened before the main window is built, and quitting on the last closed
    // window is turned off, so deleting the window does not end the test run.
    void open() {
        app.Open();
        QApplication::setQuitOnLastWindowClosed(false);
        window = new WindowMain;
        // Its own request, at a moment these tests do not control.
        window->TimerDelaySoftwareUpdate.setMode(Timer::Mode::Off);
        window->show();
        window->Open();
    }

    // Member order matters: service takes its path from data.
    QTemporaryDir data;
    LocalService service{data.path()};
    App app;
    WindowMain* window = nullptr;
    QStringList messages;
};

TEST_F(StartUp, StoredSignInSignsInSilently) {
    storeSignIn(LocalService::sampleEmail, LocalService::samplePassword);
    open();
    ASSERT_EQ(app.wm, window);
    EXPECT_TRUE(window->isLoggedInUser);
    // The signed-in user id must be the admin id the service keeps for that email.
    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
    EXPECT_EQ(window->LabelUser->text(), QString("Logged in as ") + LocalService::sampleEmail);
    // Exactly one sign-in request is made, and it carries the decrypted password.
    const auto requests = service.requestsTo("/crm_scripts/velbo/velbogetadminid.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("adminpasscode"), LocalService::samplePassword);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StartUp, WrongStoredPasswordStaysSignedOutWithoutAMessage) {
    storeSignIn(LocalService::sampleEmail, "not the password");
    open();
    // A stored password the service rejects leaves the program signed out and shows nothing.
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_EQ(window->LabelUser->text(), "Not Logged In");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StartUp, NoStoredSignInMakesNoRequest) {
    open();
    EXPECT_FALSE(window->isLoggedInUser);
    // With no stored sign-in, the service sees no request of any kind.
    EXPECT_TRUE(service.requests().empty());
    // First start: the built-in templates were written.
    EXPECT_EQ(app.prefs->getSavedEmailTemplateNames().size(), 3);
}

// Blanks at either end are part of the password: what signed in through "My Account" is what the
// next start signs in with.
TEST_F(StartUp, APasswordWithBlanksAtItsEndsIsStoredAsTyped) {
    const QString email = QStringLiteral("blanks@velbo.test");
    const QString password = QStringLiteral("  secret pw  ");
    // addAccount must return a positive value for the new account with blanks in its password.
    ASSERT_GT(service.addAccount(email.toStdString(), password.toStdString(), "Cleo", "Blanks"), 0);
    // Nothing is stored, so the program opens "My Account" by itself; the poll below waits until
    // one visible settings window appears.
    open();
    // It deletes itself when it closes.
    QPointer<WindowSettings> settings;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<WindowSettings*>(widget); shown && shown->isVisible())
                settings = shown;
        return settings != nullptr;
    }));
    // The fields are cleared first, so the typed text is the whole value.
    settings->TextField1->clear();
    settings->TextField2->clear();
    QTest::keyClicks(settings->TextField1, email);
    QTest::keyClicks(settings->TextField2, password);
    QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    // settings is null once the window has deleted itself, which counts as closed.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->isLoggedInUser && (!settings || !settings->isVisible()); }));
    // The stored password, decrypted, must equal the typed one with its blanks, not a trimmed
    // copy.
    EXPECT_EQ(Globals::PWencryption(Preferences().getValue("password"), "decrypt").toStdString(),
              password.toStdString());

    // The next start reads the stored sign-in back and signs in without asking.
    delete window;
    // Set to nullptr so TearDown does not delete the first window a second time.
    window = nullptr;
    // Only the requests of the second start are counted below.
    service.clearRequests();
    open();
    EXPECT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->userId, service.adminIdOf(email.toStdString()));
    const auto requests = service.requestsTo("/crm_scripts/velbo/velbogetadminid.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("adminpasscode"), password.toStdString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// Each failure says what it was, once: a page in place of the reply is no unreachable service.
TEST_F(StartUp, ShownSignInErrorsUseTheirOwnMessages) {
    storeSignIn(LocalService::sampleEmail, LocalService::samplePassword);
    // The sign-in script answers with a sign-in page in place of its reply.
    service.setFault("/crm_scripts/velbo/velbogetadminid.php", {LocalService::FaultKind::SignInPage, 0, 1});
    open();
    EXPECT_FALSE(window->isLoggedInUser);
    // Exactly one message, naming the error page; no second message claims the service is
    // unreachable.
    EXPECT_EQ(messages,
              QStringList{"Error Updating Velbo: Velbo answered with an error page: Guest Wi-Fi & Sign-in"})
        << messages.join(" | ").toStdString();

    messages.clear();
    window->userEmail = LocalService::sampleEmail;
    window->userPass = "wrong";
    // LogIntoVelbo(true) is called directly here and must return false for wrong credentials, with
    // the credentials message alone.
    EXPECT_FALSE(window->LogIntoVelbo(true));
    EXPECT_EQ(messages,
              QStringList{"Error updating Velbo : Sorry the admin email and password do not match"});

    messages.clear();
    window->userPass = LocalService::samplePassword;
    const quint16 closed = testnet::closedPort();
    // Nothing listens on this port, so the connection is refused and the message carries the
    // system's text for ECONNREFUSED with the port number.
    qputenv("VELBO_SERVICE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(closed));
    EXPECT_FALSE(window->LogIntoVelbo(true));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Error Updating Velbo: Velbo could not be reached. Failed to "
                                         "connect to 127.0.0.1 port %1: %2")
                              .arg(closed)
                              .arg(QString::fromLocal8Bit(std::strerror(ECONNREFUSED)))})
        << messages.join(" | ").toStdString();
}
} // namespace
