// The password-reset script: who gets a new password, and what the other addresses are told.
#include <string>

#include "servicefixture.h"

namespace {
constexpr const char* resetPath = "/crm_scripts/velbo/velboForgotPWUpdatePW.php";

using PasswordResetScript = ServiceTest;

// Returns the text after "password is" up to the next newline, or to the end of the body when none
// follows; for "Your password is k9x\nThanks" that is "k9x", and "" when the marker is missing.
std::string passwordIn(const std::string& body) {
    const std::string marker = "password is ";
    const auto at = body.find(marker);
    if (at == std::string::npos)
        return {};
    const auto end = body.find('\n', at);
    return body.substr(at + marker.size(), end - at - marker.size());
}

// The empty address is treated like an unknown one, a client's address is told apart from a
// photographer's, and the photographer's address matches in any letter case.
TEST_F(PasswordResetScript, AnswersEachKindOfAddress) {
    const std::string clientEmail = sampleAlbum("Smith Wedding").clientEmail;
    ASSERT_FALSE(clientEmail.empty());
    struct Case {
        std::string email;
        std::string reply;
    } const cases[] = {
        {"nobody@velbo.test", "email not found"},
        {"", "email not found"},
        {clientEmail, "client email"},
        {"PHOTOGRAPHER@velbo.test", "email sent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postForm(resetPath, {{"user_email", c.email}}), c.reply) << c.email;
    // Only the photographer's address sent mail.
    EXPECT_EQ(m_service.outbox().size(), 1u);
}

TEST_F(PasswordResetScript, MailsAPasswordThatSignsIn) {
    // A successful reset mails the new password to the account's own address and records the
    // script path it came from.
    ASSERT_EQ(postForm(resetPath, {{"user_email", LocalService::sampleEmail}}), "email sent");
    const auto mails = m_service.outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, LocalService::sampleEmail);
    EXPECT_EQ(mails[0].script, resetPath);
    const std::string password = passwordIn(mails[0].body);
    ASSERT_FALSE(password.empty()) << mails[0].body;
    EXPECT_NE(password, LocalService::samplePassword);
    // The old password stops working at once, and the mailed one signs in to the same account with
    // its three albums.
    EXPECT_EQ(postForm(signInPath, {{"adminemail", LocalService::sampleEmail},
                                    {"adminpasscode", LocalService::samplePassword}}),
              "Error: Wrong password");
    EXPECT_EQ(postForm(signInPath, {{"adminemail", LocalService::sampleEmail}, {"adminpasscode", password}}),
              "AdminId=17,TotalAlbums=3");
}

TEST_F(PasswordResetScript, AcceptsThePathWithAnEmptyQuery) {
    // The trailing "?" starts an empty query; the script must still be found by its path alone.
    const rawhttp::Reply reply =
        post(std::string(resetPath) + "?", rawhttp::encodeForm({{"user_email", "nobody@velbo.test"}}));
    EXPECT_EQ(reply.body(), "email not found");
}
} // namespace
