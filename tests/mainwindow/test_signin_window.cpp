// Sign-in, first name and sign-out on the main window.
#include <cerrno>
#include <cstring>

#include <QLabel>
#include <QScopeGuard>
#include <QTextBrowser>

#include "../platform/rawlistener.h"
#include "endpoints.h"
#include "globals.h"
#include "imagebrowser.h"
#include "preferences.h"
#include "qzradiobox.h"
#include "windowfixture.h"
#include "windowsettings.h"

namespace {
using WindowSignIn = WindowTest;

// Writes the email and the password, run through Globals::PWencryption in its "encrypt" mode, into
// the shared preferences and saves them, so that a later window->Open() finds a stored sign-in as
// it would at a restart.
void storeSignIn(const QString& email, const QString& password) {
    Preferences& prefs = *App::get().prefs;
    prefs.setValue(QStringLiteral("email"), email);
    prefs.setValue(QStringLiteral("password"), Globals::PWencryption(password, QStringLiteral("encrypt")));
    prefs.save();
}

// A start with a good stored sign-in signs in, names the user, lists the account's albums, makes
// the first one current, fills firstname and hides the Canvas1 placard; the strip then fills after
// Open has returned.
TEST_F(WindowSignIn, OpenWithAStoredSignInLoadsTheFirstAlbum) {
    storeSignIn(LocalService::sampleEmail, LocalService::samplePassword);
    window->Open();
    ASSERT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->userId, service.adminIdOf(LocalService::sampleEmail));
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Logged in as ") + LocalService::sampleEmail);
    const auto stored = service.albumsOf(LocalService::sampleEmail);
    // ASSERT rather than EXPECT, because first() below must not run on an empty list.
    ASSERT_EQ(window->userAlbums.size(), qsizetype(stored.size()));
    ASSERT_TRUE(window->currentAlbum);
    EXPECT_EQ(window->currentAlbum, window->userAlbums.first());
    EXPECT_FALSE(window->firstname.isEmpty());
    EXPECT_FALSE(window->Canvas1->isVisible());
    // The album that should fill the strip is the first the service lists; its spread count is the
    // number of cells the strip must end with.
    const qsizetype spreads = qsizetype(service.spreadsOf(stored.front().id).size());
    // The album keeps loading after Open returns, so wait until loading stops and the strip holds
    // one cell per spread: for an album of 3 spreads, 3 cells.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !window->Loading() && window->ImageBrowser1->cells.size() == spreads; }));
    EXPECT_TRUE(messages.isEmpty());
}

// One start-up failure: the name printed with each failed check, and the fault the local service
// plays on the sign-in endpoint.
struct StartUpFailure {
    const char* name;
    LocalService::Fault fault;
};

// The stored sign-in fails for a reason that says nothing about the password: it is said once, as
// the sign-in window says it, and the sign-in window opens.
TEST_F(WindowSignIn, AStartUpSignInThatGotNoAnswerSaysWhyOnceAsTheSignInWindowDoes) {
    // The right password is stored, so each failure below comes from the fault alone.
    storeSignIn(LocalService::sampleEmail, LocalService::samplePassword);
    // The silence lasts for good, so the short time-out is sure to end it.
    Endpoints::setTestTimeout(Endpoints::signIn, 1);
    const StartUpFailure cases[] = {
        {"error page", {LocalService::FaultKind::ServerError}},
        {"a network's sign-in page", {LocalService::FaultKind::SignInPage}},
        {"no reply", {LocalService::FaultKind::Silence, 0, 0}},
    };
    // Each case first records what an explicit sign-in says for the fault, then checks that Open
    // says exactly that.
    for (const StartUpFailure& c : cases) {
        service.setFault(Endpoints::signIn, c.fault);
        // What the sign-in window says for the same failure.
        window->isLoggedInUser = false;
        alerts.clear();
        // true asks for failures to be shown; the assert below takes that to mean exactly one
        // alert.
        window->LogIntoVelbo(true);
        ASSERT_EQ(alerts.size(), 1) << c.name;
        const QString signInWindowSays = alerts.first();

        alerts.clear();
        // Counting the sign-in windows already there lets the check below find exactly one new
        // one, whatever earlier cases left open.
        const qsizetype before = window->findChildren<WindowSettings*>().size();
        window->Open();
        // Open repeats the explicit sign-in's alert once, and the sign-in window it opens adds no
        // second one.
        EXPECT_EQ(alerts, QStringList{signInWindowSays}) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        EXPECT_FALSE(window->isLoggedInUser) << c.name;
        EXPECT_EQ(window->findChildren<WindowSettings*>().size(), before + 1) << c.name;
        EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In")) << c.name;
    }

    // A refused password is said by the sign-in window opening alone.
    service.clearFaults();
    // Faults are cleared, so the service answers and turns the password down.
    storeSignIn(LocalService::sampleEmail, QStringLiteral("wrong"));
    alerts.clear();
    // A refused stored password raises neither an alert nor a message.
    window->Open();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// With no stored email, Open sends no sign-in request and shows the Canvas1 placard.
TEST_F(WindowSignIn, OpenWithoutAStoredSignInAsksNothingAndShowsThePlacard) {
    window->Open();
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_TRUE(service.requestsTo(Endpoints::signIn).empty());
    EXPECT_TRUE(window->Canvas1->isVisible());
}

// Without the flag a refusal stays silent; with it, the service's refusal arrives as a message,
// not as an alert.
TEST_F(WindowSignIn, WrongPasswordShowsTheMessageOnlyWhenAsked) {
    window->userEmail = LocalService::sampleEmail;
    window->userPass = QStringLiteral("wrong");
    EXPECT_FALSE(window->LogIntoVelbo(false));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(window->LogIntoVelbo(true));
    EXPECT_EQ(messages,
              QStringList{"Error updating Velbo : Sorry the admin email and password do not match"});
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(window->isLoggedInUser);
}

// Requests are cleared after signing in, so any sign-in request sent below would show up; the
// label holds a marker that proves nothing was rewritten.
TEST_F(WindowSignIn, SignedInAlreadyAsksNothing) {
    ASSERT_TRUE(signIn());
    service.clearRequests();
    window->LabelUser->setText(QStringLiteral("unchanged"));
    EXPECT_TRUE(window->LogIntoVelbo(true));
    EXPECT_TRUE(service.requestsTo(Endpoints::signIn).empty());
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("unchanged"));
}

TEST_F(WindowSignIn, SilentServiceGivesThePlainAlertSayingItDidNotAnswerInTime) {
    // The silence lasts for good, so the short time-out is sure to end it.
    Endpoints::setTestTimeout(Endpoints::signIn, 1);
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::Silence, 0, 0});
    window->userEmail = LocalService::sampleEmail;
    window->userPass = LocalService::samplePassword;
    EXPECT_FALSE(window->LogIntoVelbo(true));
    EXPECT_EQ(
        alerts,
        QStringList{"Error Updating Velbo: Velbo did not answer in time, Please check your Connection"});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowSignIn, ARefusedConnectionGivesThePlainAlertSayingVelboCouldNotBeReached) {
    // The address is saved first so the scope guard can put it back.
    const QByteArray serviceUrl = qgetenv("VELBO_SERVICE_URL");
    // The service address points at a local port from testnet::closedPort, so the connection is
    // refused at once.
    qputenv("VELBO_SERVICE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(testnet::closedPort()));
    // The guard restores the address even when an ASSERT ends the test early.
    const auto restore = qScopeGuard([&] { qputenv("VELBO_SERVICE_URL", serviceUrl); });
    Endpoints::setTestTimeout(Endpoints::signIn, 1);
    window->userEmail = LocalService::sampleEmail;
    window->userPass = LocalService::samplePassword;
    EXPECT_FALSE(window->LogIntoVelbo(true));
    ASSERT_EQ(alerts.size(), 1);
    const QString said = QStringLiteral("Error Updating Velbo: Velbo could not be reached. ");
    // Only the start is fixed; the system's own reason follows it.
    EXPECT_TRUE(alerts[0].startsWith(said)) << alerts[0].toStdString();
    // The reason is the C library's text for ECONNREFUSED, converted from the local encoding as
    // the alert text is compared as a QString.
    EXPECT_TRUE(alerts[0].contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))))
        << "the reason follows: " << alerts[0].toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowSignIn, LogoffForgetsTheSignInAndEmptiesThePage) {
    storeSignIn(LocalService::sampleEmail, LocalService::samplePassword);
    window->Open();
    ASSERT_TRUE(window->isLoggedInUser);
    // Logoff runs right after Open, while the strip may still be loading.
    window->Logoff();
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_EQ(window->userId, -1);
    EXPECT_TRUE(window->userEmail.isEmpty());
    EXPECT_TRUE(window->userPass.isEmpty());
    EXPECT_TRUE(window->userAlbums.isEmpty());
    EXPECT_FALSE(window->currentAlbum);
    EXPECT_FALSE(window->currentSpread);
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_FALSE(window->Loading()) << "a load cut short leaves nothing running";
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("Not Logged In"));
    EXPECT_TRUE(window->Canvas1->isVisible());
    // Both the in-memory preferences and the file lose the stored sign-in.
    EXPECT_TRUE(App::get().prefs->getValue(QStringLiteral("email")).isEmpty());
    EXPECT_TRUE(App::get().prefs->getValue(QStringLiteral("password")).isEmpty());
    // A new Preferences reads the file again, so this checks what was written to disk, not what is
    // in memory.
    Preferences reread;
    EXPECT_TRUE(reread.getValue(QStringLiteral("email")).isEmpty()) << "the file holds no sign-in either";
}

// Signing in silently at start merges the first name into the templates; with no tag to fill in,
// the file is not rewritten, so what this program cannot read in it survives.
TEST_F(WindowSignIn, SilentSignInLeavesAFileWithoutPhotographerTagsByteForByte) {
    // A hand-made file holding bytes the program cannot read, one template named Mine whose body
    // is base64, and a last item cut short with no value; all of it must come back unchanged.
    const QByteArray file =
        QByteArray("written by hand\n\xff\xfe") + "<PreferenceItem>email<PreferenceValue>" +
        LocalService::sampleEmail + "\n<PreferenceItem>password<PreferenceValue>" +
        Globals::PWencryption(LocalService::samplePassword, QStringLiteral("encrypt")).toUtf8() +
        "\n<PreferenceItem>EmailTemplateMinename<PreferenceValue>Mine\n"
        "<PreferenceItem>EmailTemplateMinebody<PreferenceValue>" +
        QByteArray("Hi <<FIRST_NAME>>,\n\nCheers,\nBea\n").toBase64() +
        "\n<PreferenceItem>EmailTemplateMinecc<PreferenceValue>cc\xff\xfe@velbo.test\n"
        "<PreferenceItem>EmailTemplateMinesubject<PreferenceValue>Your album\n"
        "<PreferenceItem>EmailTemplateLatersub";
    // The folder is emptied and made again, so only this file is in it.
    QDir(preferencesFolder()).removeRecursively();
    QDir().mkpath(preferencesFolder());
    const QString path = QDir(preferencesFolder()).filePath(QStringLiteral("preferences.txt"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
    }

    // app.Open reads the preferences file before the window signs in from it.
    app.Open();
    window->Open();
    ASSERT_TRUE(window->isLoggedInUser);
    EXPECT_EQ(window->firstname, QStringLiteral("Ann")) << "the sample account's first name";
    // The cut-short last item adds no template name.
    EXPECT_EQ(App::get().prefs->getSavedEmailTemplateNames(), QStringList({"Mine"}));
    // Any write the start-up load triggers has finished before the file is read back.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));

    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Compared byte for byte.
    EXPECT_EQ(in.readAll(), file);
}
} // namespace
