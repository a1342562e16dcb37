// The password-reset request: the request on the wire and the replies mapped to messages.
#include <QList>

#include <gtest/gtest.h>

#include "../platform/rawlistener.h"
#include "passwordreset.h"
#include "signin.h"
#include "test_albums_fixture.h"

namespace {
// This is the path that lastFormTo uses to find the forms posted to the reset script. The raw
// request line in the wire test below adds a trailing question mark.
constexpr const char* resetPath = "/crm_scripts/velbo/velboForgotPWUpdatePW.php";

// One case holds the raw reply text, the result it must parse to, and the exact message shown for
// that result.
struct ReplyCase {
    const char* reply;
    PasswordResetReply result;
    const char* message;
};

// Google Test uses this overload to name a failing parameter by its reply text instead of printing
// raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << '"' << c.reply << '"';
}

class PasswordResetReplies : public ::testing::TestWithParam<ReplyCase> {};

// The reply is parsed and the message is taken in two steps, so the message depends only on the
// parsed result.
TEST_P(PasswordResetReplies, MapToTheirMessage) {
    const ReplyCase& c = GetParam();
    const PasswordResetReply result = parsePasswordResetReply(QString::fromUtf8(c.reply));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(passwordResetMessage(result), QString::fromUtf8(c.message));
}

// The messages are compared character for character, so any change of wording here must also be
// made in passwordResetMessage.
constexpr const char* notFound = "Hmm, this email was not found.";
constexpr const char* client = "This looks like an email for your client";
constexpr const char* sent = "Your password has been reset. Please check your email for your new password.";
constexpr const char* later = "Please Try again later";

// Matching ignores letter case, as the mixed-case and upper-case cases show. An empty reply or an
// HTML error page falls through to TryLater, like any text that is not one of the three phrases.
INSTANTIATE_TEST_SUITE_P(
    PasswordReset, PasswordResetReplies,
    ::testing::Values(ReplyCase{"email not found", PasswordResetReply::EmailNotFound, notFound},
                      ReplyCase{"Email Not Found", PasswordResetReply::EmailNotFound, notFound},
                      ReplyCase{"client email", PasswordResetReply::ClientEmail, client},
                      ReplyCase{"CLIENT EMAIL", PasswordResetReply::ClientEmail, client},
                      ReplyCase{"email sent", PasswordResetReply::EmailSent, sent},
                      ReplyCase{"Email Sent", PasswordResetReply::EmailSent, sent},
                      // The reply is compared as a whole: anything around the words is another reply.
                      ReplyCase{"email sent\n", PasswordResetReply::TryLater, later},
                      ReplyCase{" email sent", PasswordResetReply::TryLater, later},
                      ReplyCase{"email sent.", PasswordResetReply::TryLater, later},
                      ReplyCase{"", PasswordResetReply::TryLater, later},
                      ReplyCase{"<html>500</html>", PasswordResetReply::TryLater, later}));

using PasswordResetService = AlbumServiceTest;

// A reset sends one mail that holds a new password; the old password stops working and the new one
// signs in.
TEST_F(PasswordResetService, PhotographerAddressGetsANewPasswordByMail) {
    // Letter case does not matter to the service's lookup.
    EXPECT_EQ(requestPasswordReset(client, QStringLiteral("Photographer@Velbo.TEST"), kNoTimeout),
              PasswordResetReply::EmailSent);
    // The mail goes to the account's address as the service stores it, not to the mixed-case text
    // that was typed.
    const auto mails = service.outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, LocalService::sampleEmail);

    // A separate client does the sign-ins, so the reset client is used only for the reset request.
    FormClient signInClient;
    EXPECT_EQ(
        requestSignIn(signInClient, LocalService::sampleEmail, LocalService::samplePassword, kNoTimeout).kind,
        SignInReply::Kind::WrongCredentials);
    // The new password is everything after the marker, so the marker must come last in the mail
    // body.
    const std::string& body = mails[0].body;
    const std::string marker = "password is ";
    const auto at = body.find(marker);
    ASSERT_NE(at, std::string::npos) << body;
    // trimmed() removes any line break or blanks that follow the password in the body.
    const QString newPassword = QString::fromStdString(body.substr(at + marker.size())).trimmed();
    EXPECT_EQ(requestSignIn(signInClient, LocalService::sampleEmail, newPassword, kNoTimeout).kind,
              SignInReply::Kind::SignedIn);
}

// A client's address and an unknown address each get their own reply. Neither sends a mail, and
// neither changes the photographer's password.
TEST_F(PasswordResetService, ClientAndUnknownAddressesChangeNothing) {
    const auto albums = service.albumsOf(LocalService::sampleEmail);
    ASSERT_FALSE(albums.empty());
    // The client address is taken from the sample account's first album, so the test follows
    // whatever data the fixture holds.
    const QString clientEmail = QString::fromStdString(albums.front().clientEmail);
    ASSERT_FALSE(clientEmail.isEmpty());
    EXPECT_EQ(requestPasswordReset(client, clientEmail, kNoTimeout), PasswordResetReply::ClientEmail);
    EXPECT_EQ(requestPasswordReset(client, QStringLiteral("nobody@velbo.test"), kNoTimeout),
              PasswordResetReply::EmailNotFound);
    EXPECT_TRUE(service.outbox().empty());
    FormClient signInClient;
    EXPECT_EQ(
        requestSignIn(signInClient, LocalService::sampleEmail, LocalService::samplePassword, kNoTimeout).kind,
        SignInReply::Kind::SignedIn);
}

// The address is posted exactly as typed, with its inner and outer spaces kept, and it is the only
// field.
TEST_F(PasswordResetService, SendsTheAddressAsTyped) {
    requestPasswordReset(client, QStringLiteral("  a b@c.test "), kNoTimeout);
    EXPECT_EQ(lastFormTo(resetPath), (Fields{{"user_email", "  a b@c.test "}}));
}

TEST_F(PasswordResetService, SilenceAndServerErrorsAskToTryLater) {
    // A silent service with a one-second timeout must end in TryLater.
    service.setFault(resetPath, {LocalService::FaultKind::Silence, 0, 1});
    QElapsedTimer clock;
    clock.start();
    // The service stays silent for good: only the inactivity timeout ends the wait.
    EXPECT_EQ(requestPasswordReset(client, LocalService::sampleEmail, 1), PasswordResetReply::TryLater);
    // Staying under 1 second plus the slack shows that no further wait is added after the timeout.
    EXPECT_LT(secondsSince(clock), 1.0 + kSlackSeconds);
    // No empty-reply wait follows an empty reply: a dropped connection ends it at once, however long
    // the timeout.
    service.setFault(resetPath, {LocalService::FaultKind::Drop, 0, 1});
    clock.start();
    EXPECT_EQ(requestPasswordReset(client, LocalService::sampleEmail, kNoTimeout),
              PasswordResetReply::TryLater);
    // Even with no timeout the dropped connection returns within the slack alone.
    EXPECT_LT(secondsSince(clock), kSlackSeconds);
    service.setFault(resetPath, {LocalService::FaultKind::ServerError, 0, 1});
    EXPECT_EQ(requestPasswordReset(client, LocalService::sampleEmail, kNoTimeout),
              PasswordResetReply::TryLater);
    // None of the three faults may cause a mail to be sent.
    EXPECT_TRUE(service.outbox().empty());
}

// A raw listener sees the bytes on the wire, including the request line, which the parsed forms in
// lastFormTo do not show.
TEST(PasswordResetWire, PostsToThePathWithItsTrailingQuestionMark) {
    // The listener answers every request with the success phrase, so the call is expected to
    // return EmailSent.
    testnet::RawListener fakeService([](const testnet::Connection& connection, const QByteArray&) {
        connection.send(testnet::okReply("email sent"));
    });
    // The client takes the service address from this variable, so it must be set before the
    // request is made.
    qputenv("VELBO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(fakeService.port()).toUtf8());
    FormClient client;
    EXPECT_EQ(requestPasswordReset(client, QStringLiteral("a@b.test"), testsupport::hangSeconds),
              PasswordResetReply::EmailSent);
    // The variable is set away from this listener afterwards, so later tests in the process do not
    // use its address.
    qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
    const QByteArray request = fakeService.lastRequest();
    // The request line must name the path with the question mark at its end and use HTTP/1.0.
    EXPECT_TRUE(request.startsWith("POST /crm_scripts/velbo/velboForgotPWUpdatePW.php? HTTP/1.0\r\n"))
        << request.toStdString();
    Form expected;
    expected.add(QStringLiteral("user_email"), QStringLiteral("a@b.test"));
    // The body follows the blank line that ends the headers and must equal the form's own
    // encoding, so nothing is appended after it.
    EXPECT_TRUE(request.endsWith("\r\n\r\n" + expected.encoded())) << request.toStdString();
}
} // namespace
