// The account and e-mail scripts, through real HTTP requests.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "guards.h"
#include "servicefixture.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// Unlike the lifecycle helper, this takes the database path itself and prints SQLite's error
// message when a statement fails.
void runSql(const QString& databasePath, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toStdString().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// contentType defaults to a form body; one case overrides it to show a body the script will not
// read as fields.
struct SignInCase {
    const char* name;
    std::string body;
    std::string expected;
    std::string contentType = rawhttp::formType;
};

const std::string email = LocalService::sampleEmail;
const std::string password = LocalService::samplePassword;

// The address matches in any case, field order does not matter, the last of a repeated field wins,
// the password is case-sensitive, an unknown address gets the same reply as a wrong password, and
// a missing or empty field is reported separately.
std::vector<SignInCase> signInCases() {
    using rawhttp::encodeForm;
    return {
        {"Right", encodeForm({{"adminemail", email}, {"adminpasscode", password}}),
         "AdminId=17,TotalAlbums=3"},
        {"EmailInOtherCase",
         encodeForm({{"adminemail", "PhotoGrapher@VELBO.test"}, {"adminpasscode", password}}),
         "AdminId=17,TotalAlbums=3"},
        {"FieldsInOtherOrder", encodeForm({{"adminpasscode", password}, {"adminemail", email}}),
         "AdminId=17,TotalAlbums=3"},
        {"LastOfRepeatedFieldCounts",
         encodeForm({{"adminemail", email}, {"adminpasscode", "nope"}, {"adminpasscode", password}}),
         "AdminId=17,TotalAlbums=3"},
        {"WrongPassword", encodeForm({{"adminemail", email}, {"adminpasscode", "proof-2025"}}),
         "Error: Wrong password"},
        {"PasswordInOtherCase", encodeForm({{"adminemail", email}, {"adminpasscode", "PROOF-2026"}}),
         "Error: Wrong password"},
        {"UnknownEmail", encodeForm({{"adminemail", "someone@velbo.test"}, {"adminpasscode", password}}),
         "Error: Wrong password"},
        {"NoPassword", encodeForm({{"adminemail", email}}), "Error: missing fields"},
        {"EmptyEmail", encodeForm({{"adminemail", ""}, {"adminpasscode", password}}),
         "Error: missing fields"},
        {"NoFields", "", "Error: missing fields"},
        // PHP reads no fields from a body that is not declared as a form.
        {"NotDeclaredAsForm", encodeForm({{"adminemail", email}, {"adminpasscode", password}}),
         "Error: missing fields", "text/plain"},
    };
}

// GoogleTest uses this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const SignInCase& c, std::ostream* os) {
    *os << c.name;
}

class SignIn : public ServiceTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignIn, RepliesAsTheScriptDoes) {
    rawhttp::Request request;
    request.path = signInPath;
    request.body = GetParam().body;
    request.contentType = GetParam().contentType;
    const rawhttp::Reply reply = rawhttp::exchange(m_port, request);
    EXPECT_EQ(reply.status(), 200);
    EXPECT_EQ(reply.body(), GetParam().expected);
    EXPECT_EQ(reply.header("Content-Type"), "text/html");
    // Content-Length must equal the byte length of the expected body.
    EXPECT_EQ(reply.header("Content-Length"), std::to_string(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(LocalService, SignIn, ::testing::ValuesIn(signInCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, SignInWrongPasswordReplyIsTwentyOneCharacters) {
    // The program tells the error apart by its length.
    const auto reply = post(signInPath, rawhttp::encodeForm({{"adminemail", email}, {"adminpasscode", "x"}}));
    // "Error: Wrong password" is 21 characters: "Error:" 6, a blank 1, "Wrong" 5, a blank 1,
    // "password" 8.
    EXPECT_EQ(reply.body().size(), 21u);
}

TEST_F(ServiceTest, SignInCountsOnlyTheAccountsOwnAlbums) {
    // Account 18 and its album show that albums of other accounts are not counted.
    runSql(m_service.databasePath(),
           "INSERT INTO accounts(id, email, password) VALUES(18, 'other@velbo.test', 'pw');"
           "INSERT INTO albums(adminid, name) VALUES(17, 'Smith wedding');"
           "INSERT INTO albums(adminid, name) VALUES(17, 'Jones family');"
           "INSERT INTO albums(adminid, name) VALUES(18, 'Not hers');");
    const auto reply =
        post(signInPath, rawhttp::encodeForm({{"adminemail", email}, {"adminpasscode", password}}));
    // The three sample albums and the two added here.
    EXPECT_EQ(reply.body(), "AdminId=17,TotalAlbums=5");
}

TEST_F(ServiceTest, UserNameOfKnownAndUnknownAccounts) {
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        {"adminemail=photographer%40velbo.test", "First=Ann,Last=Photographer"},
        {"adminemail=PHOTOGRAPHER%40VELBO.TEST", "First=Ann,Last=Photographer"},
        {"adminemail=nobody%40velbo.test", "nothing"},
        {"", "nothing"},
    };
    // Address case is ignored, and an unknown address or an empty body both give "nothing".
    for (const auto& c : cases)
        EXPECT_EQ(post(userNamePath, c.body).body(), c.expected) << c.body;
}

TEST_F(ServiceTest, AdminIdOfComparesEmailWithoutCase) {
    EXPECT_EQ(m_service.adminIdOf(LocalService::sampleEmail), 17);
    EXPECT_EQ(m_service.adminIdOf("PHOTOGRAPHER@velbo.TEST"), 17);
    // An address with no account gives -1.
    EXPECT_EQ(m_service.adminIdOf("nobody@velbo.test"), -1);
}

// The subject and body hold non-ASCII UTF-8 bytes, "&", "=", "+", "%", a bare newline and CRLF, so
// storing them exactly proves the form decoding keeps every byte.
Fields crashMail(const std::string& guard) {
    return {{"to_email", "support@velbo.test"},
            {"testing", guard},
            {"subject", "Velbo crash report \xE2\x80\x93 1.1.3"},
            {"body", "Line one\nA & B = C + D; 100%\r\nÉté"},
            {"from_email", "photographer@velbo.test"}};
}

TEST_F(ServiceTest, MailWithTheGuardReachesTheOutboxExactly) {
    const auto reply = post(mailPath, rawhttp::encodeForm(crashMail(mailGuard)));
    EXPECT_EQ(reply.body(), "sent");

    const auto outbox = m_service.outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].to, "support@velbo.test");
    EXPECT_EQ(outbox[0].from, "photographer@velbo.test");
    EXPECT_EQ(outbox[0].subject, "Velbo crash report \xE2\x80\x93 1.1.3");
    EXPECT_EQ(outbox[0].body, "Line one\nA & B = C + D; 100%\r\nÉté");
    // A mail posted without a cc field is stored with an empty cc.
    EXPECT_EQ(outbox[0].cc, "");
    // Each stored mail records the script path it was posted to.
    EXPECT_EQ(outbox[0].script, mailPath);
}

TEST_F(ServiceTest, MailKeepsAnOptionalCc) {
    Fields fields = crashMail(mailGuard);
    fields.emplace_back("cc", "studio@velbo.test");
    ASSERT_EQ(post(mailPath, rawhttp::encodeForm(fields)).body(), "sent");
    const auto outbox = m_service.outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].cc, "studio@velbo.test");
}

TEST_F(ServiceTest, MailWithoutTheRightGuardIsRefusedAndNotStored) {
    const std::string upper = [] {
        std::string s = mailGuard;
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }();
    for (const std::string& guard :
         {std::string("qzvelbomt"), upper, std::string(mailGuard) + " ", std::string()}) {
        EXPECT_EQ(post(mailPath, rawhttp::encodeForm(crashMail(guard))).body(), "invalid") << guard;
    }
    Fields noGuard = crashMail("");
    // Leaving the field out entirely is refused the same way.
    std::erase_if(noGuard, [](const auto& f) { return f.first == "testing"; });
    EXPECT_EQ(post(mailPath, rawhttp::encodeForm(noGuard)).body(), "invalid");
    // No refused mail reaches the outbox.
    EXPECT_TRUE(m_service.outbox().empty());
}

} // namespace
