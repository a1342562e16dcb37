// Sign-in and first-name requests: the fields on the wire and the replies mapped to results.
#include <cerrno>
#include <cstring>

#include <QElapsedTimer>
#include <QList>

#include <gtest/gtest.h>

#include "../platform/rawlistener.h"
#include "signin.h"
#include "test_albums_fixture.h"

namespace {
// The adminId and albumCount of a case are checked only when its kind is SignedIn.
struct SignInCase {
    const char* reply;
    SignInReply::Kind kind;
    qint64 adminId;
    qint64 albumCount;
};

// Google Test prints a failing parameter as its reply text through this overload.
void PrintTo(const SignInCase& c, std::ostream* out) {
    *out << '"' << c.reply << '"';
}

class SignInReplies : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SignInReplies, MapToTheirResult) {
    const SignInCase& c = GetParam();
    const SignInReply reply = parseSignInReply(QString::fromUtf8(c.reply));
    EXPECT_EQ(reply.kind, c.kind) << c.reply;
    if (c.kind == SignInReply::Kind::SignedIn) {
        EXPECT_EQ(reply.adminId, c.adminId);
        EXPECT_EQ(reply.albumCount, c.albumCount);
    }
    // The raw reply is kept on the result whatever kind it was parsed to.
    EXPECT_EQ(reply.reply, QString::fromUtf8(c.reply));
}

// Keys match in any letter case. A count that is not a number still signs in with a count of 0,
// while a missing or empty count is an error. An admin id of 0 still counts as signed in.
INSTANTIATE_TEST_SUITE_P(
    SignIn, SignInReplies,
    ::testing::Values(SignInCase{"AdminId=17,TotalAlbums=5", SignInReply::Kind::SignedIn, 17, 5},
                      SignInCase{"adminid=17,totalalbums=12", SignInReply::Kind::SignedIn, 17, 12},
                      // A 21-character reply is the wrong-credentials answer, even with the prefix.
                      SignInCase{"AdminId=1234567890123", SignInReply::Kind::WrongCredentials, 0, 0},
                      SignInCase{"Error: Wrong password", SignInReply::Kind::WrongCredentials, 0, 0},
                      // The album count is missing, so the reply was cut short.
                      SignInCase{"AdminId=17", SignInReply::Kind::Error, 0, 0},
                      SignInCase{"AdminId=17,short", SignInReply::Kind::Error, 0, 0},
                      SignInCase{"AdminId=17,TotalAlbums=", SignInReply::Kind::Error, 0, 0},
                      SignInCase{"AdminId=17,TotalAlbums=x", SignInReply::Kind::SignedIn, 17, 0},
                      SignInCase{"AdminId=0,TotalAlbums=3", SignInReply::Kind::SignedIn, 0, 3},
                      SignInCase{"", SignInReply::Kind::Error, 0, 0},
                      SignInCase{"<html>500</html>", SignInReply::Kind::Error, 0, 0}));

// A case with a null name expects no name at all, which differs from an empty name.
struct UserNameCase {
    const char* reply;
    const char* name; ///< nullptr: no name
};

void PrintTo(const UserNameCase& c, std::ostream* out) {
    *out << '"' << c.reply << '"';
}

class UserNameReplies : public ::testing::TestWithParam<UserNameCase> {};

// parseUserNameReply returns an optional: no value means no name, and a value may be an empty
// string.
TEST_P(UserNameReplies, GiveTheNameOfTheFirstField) {
    const UserNameCase& c = GetParam();
    const auto name = parseUserNameReply(QString::fromUtf8(c.reply));
    if (!c.name) {
        EXPECT_FALSE(name.has_value()) << c.reply;
        return;
    }
    ASSERT_TRUE(name.has_value()) << c.reply;
    EXPECT_EQ(*name, QString::fromUtf8(c.name));
}

// The value of the first field is taken whatever its key, so "Id=3" gives "3". A first field
// without "=" gives an empty name when more fields follow, but a lone word such as "Hello" gives
// no name, as does "nothing" in any case.
INSTANTIATE_TEST_SUITE_P(UserName, UserNameReplies,
                         ::testing::Values(UserNameCase{"First=Anna,Last=Smith", "Anna"},
                                           UserNameCase{"First=Anna", "Anna"},
                                           UserNameCase{"first=anna", "anna"},
                                           UserNameCase{"Id=3,First=Anna", "3"},
                                           UserNameCase{"Name,First=Anna", ""},
                                           UserNameCase{"nothing", nullptr}, UserNameCase{"NOTHING", nullptr},
                                           UserNameCase{"", nullptr}, UserNameCase{"Hello", nullptr}));

using SignInService = AlbumServiceTest;

// The album count must equal the number of albums the service holds for the account. The form
// carries exactly the address and the password, in that order.
TEST_F(SignInService, SendsAddressAndPasswordAndReadsTheAdminId) {
    const SignInReply reply = requestSignIn(client, LocalService::sampleEmail, LocalService::samplePassword);
    EXPECT_EQ(reply.kind, SignInReply::Kind::SignedIn);
    EXPECT_EQ(reply.adminId, sampleAdminId());
    EXPECT_EQ(reply.albumCount, qint64(service.albumsOf(LocalService::sampleEmail).size()));
    const Fields expected{{"adminemail", LocalService::sampleEmail},
                          {"adminpasscode", LocalService::samplePassword}};
    EXPECT_EQ(lastFormTo(Endpoints::signIn), expected);
}

TEST_F(SignInService, WrongPasswordIsWrongCredentials) {
    const SignInReply reply = requestSignIn(client, LocalService::sampleEmail, "not-the-password");
    EXPECT_EQ(reply.kind, SignInReply::Kind::WrongCredentials);
}

// A silent service with a timeout of 1 must give an Error with an empty reply and the timeout
// wording.
TEST_F(SignInService, SilenceGivesAnEmptyErrorAfterThePostAndTheWait) {
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::Silence, 0, 0});
    QElapsedTimer clock;
    clock.start();
    const SignInReply reply =
        requestSignIn(client, LocalService::sampleEmail, LocalService::samplePassword, 1);
    EXPECT_EQ(reply.kind, SignInReply::Kind::Error);
    EXPECT_TRUE(reply.reply.isEmpty());
    EXPECT_EQ(reply.problem, "Velbo did not answer in time, Please check your Connection");
    // The call takes at least 1.9 seconds but less than 2 seconds plus the slack.
    EXPECT_GE(secondsSince(clock), 1.9);
    EXPECT_LT(secondsSince(clock), 2.0 + kSlackSeconds) << "the wait is the request's own timeout";
}

// A refused connection must fail at once, without an empty-reply wait, and its message must give
// the reason from the operating system.
TEST_F(SignInService, ARefusedConnectionSaysVelboCouldNotBeReachedAndWhy) {
    // Points the client at a port with nothing listening on it.
    qputenv("VELBO_SERVICE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(testnet::closedPort()));
    const quint64 waitsBefore = emptyReplyWaitsStarted();
    const SignInReply reply =
        requestSignIn(client, LocalService::sampleEmail, LocalService::samplePassword, 1);
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore) << "nothing can come late from a refused connection";
    EXPECT_EQ(reply.kind, SignInReply::Kind::Error);
    EXPECT_TRUE(reply.reply.isEmpty());
    const QString said = QStringLiteral("Velbo could not be reached. ");
    EXPECT_TRUE(reply.problem.startsWith(said)) << reply.problem.toStdString();
    // std::strerror gives the platform's text for a refused connection, and the problem must
    // include that text.
    EXPECT_TRUE(reply.problem.contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))))
        << "the reason follows: " << reply.problem.toStdString();
    EXPECT_FALSE(reply.problem.contains("in time")) << reply.problem.toStdString();
}

// The error page's text is kept in reply, so the status text can still be read.
TEST_F(SignInService, ServerErrorPageIsAnError) {
    service.setFault(Endpoints::signIn, {LocalService::FaultKind::ServerError, 0, 0});
    const SignInReply reply =
        requestSignIn(client, LocalService::sampleEmail, LocalService::samplePassword, kNoTimeout);
    EXPECT_EQ(reply.kind, SignInReply::Kind::Error);
    EXPECT_TRUE(reply.reply.contains(QStringLiteral("Internal Server Error")));
}

// The first-name request sends only the address, and the sample account has a first name that is
// not empty.
TEST_F(SignInService, FirstNameComesFromTheAccount) {
    const auto name = requestUserName(client, LocalService::sampleEmail);
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->isEmpty());
    const Fields expected{{"adminemail", LocalService::sampleEmail}};
    EXPECT_EQ(lastFormTo(Endpoints::userName), expected);
}

// An unknown address gives no name at all, rather than an empty one.
TEST_F(SignInService, UnknownAccountHasNoFirstName) {
    EXPECT_FALSE(requestUserName(client, "nobody@velbo.test").has_value());
}
} // namespace
