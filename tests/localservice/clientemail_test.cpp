/*
 * Checks the client e-mail script. A post with the right guard is answered exactly "all good" and
 * kept in the service's outbox with every field as sent, including the script path. A wrong guard,
 * or a line break added to any header field, is answered "invalid" and leaves the outbox empty.
 */
#include "guards.h"
#include "servicefixture.h"

namespace {
constexpr const char* clientEmailPath = "/crm_scripts/common/emailthebizness.php";

using Fields = std::vector<std::pair<std::string, std::string>>;

// cc is a parameter so one test can send a mixed comma-and-semicolon list while the others leave
// it empty. The body's CR LF and markup are content, not headers, and must arrive untouched.
Fields clientMail(const std::string& guard, const std::string& cc) {
    return {{"to_email", "Zoë <zoe@client.test>"},     {"testing", guard},
            {"subject", "Your album & more"},          {"body", "Hi Zoë,\r\n<b>plain</b>\n"},
            {"from_email", "photographer@velbo.test"}, {"cc", cc}};
}

TEST_F(ServiceTest, ClientEmailAnswersAllGoodAndKeepsTheMailAsSent) {
    // post is used instead of postForm so the raw reply body can be compared byte for byte,
    // trailing line breaks included.
    const auto reply =
        post(clientEmailPath, rawhttp::encodeForm(clientMail(mailGuard, "a@x.test,b@x.test;c@x.test")));
    EXPECT_EQ(reply.body(), "all good") << "exactly, with no line break";

    const auto outbox = m_service.outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].to, "Zoë <zoe@client.test>");
    EXPECT_EQ(outbox[0].from, "photographer@velbo.test");
    EXPECT_EQ(outbox[0].subject, "Your album & more");
    EXPECT_EQ(outbox[0].body, "Hi Zoë,\r\n<b>plain</b>\n");
    EXPECT_EQ(outbox[0].cc, "a@x.test,b@x.test;c@x.test");
    // The outbox records which script sent each mail, so tests can tell this script's mail from
    // the mail script's.
    EXPECT_EQ(outbox[0].script, clientEmailPath);
}

TEST_F(ServiceTest, ClientEmailRefusesAWrongGuardAndHeaderLineBreaks) {
    EXPECT_EQ(postForm(clientEmailPath, clientMail("qzvelbomt", "")), "invalid");
    // Each header field in turn gets a CR LF and an extra header line appended. The body is left
    // out because line breaks are ordinary there.
    for (const char* field : {"to_email", "subject", "cc", "from_email"}) {
        Fields fields = clientMail(mailGuard, "");
        for (auto& [key, value] : fields) {
            if (key == field)
                value += "\r\nBcc: all@x.test";
        }
        EXPECT_EQ(postForm(clientEmailPath, fields), "invalid") << field;
    }
    EXPECT_TRUE(m_service.outbox().empty());
}
} // namespace
