/*
 * Tests sendClientEmail and clientEmailCc against the fixture's local service and, in one test,
 * against a raw listener that answers with a chosen body. Each test builds a ClientEmail and sends
 * it over a fresh FormClient. It then checks three things: what was posted, read back through
 * sentForm; the messages and alert pictures recorded by the fixture's message-box responder; and
 * the socket's close count. The cases cover posted field order and values, the copy-list rewrite,
 * header fields refused before posting, which replies count as sent, and a dropped reply that is
 * waited on before failure is reported.
 */
#include <QByteArrayList>

#include "../platform/rawlistener.h"
#include "clientemailrequest.h"
#include "constants.h"
#include "emailfixture.h"
#include "formclient.h"

namespace {
using ClientEmailRequestTest = EmailTest;

// Returns the form of the last request posted to the mail path, or an empty list when none was
// posted, so a test can compare against an empty vector instead of reading past the end.
std::vector<std::pair<std::string, std::string>> sentForm(const LocalService& service) {
    const auto requests = service.requestsTo(ClientEmailRequest::path);
    return requests.empty() ? std::vector<std::pair<std::string, std::string>>() : requests.back().form;
}

TEST_F(ClientEmailRequestTest, PostsTheSixFieldsInOrderAndTellsTheUserItWent) {
    FormClient socket;
    // The To and subject carry non-ASCII and markup characters, and the body carries CRLF and
    // trailing whitespace, so the expected form shows these values are posted unchanged.
    const ClientEmail email{QString::fromUtf8("Zoë <zoe@client.test>"), QString::fromUtf8("Ünïcode & <b>"),
                            QStringLiteral("Line 1\r\nLine 2\n\n  "),
                            QStringLiteral("a@x.test;b@x.test;c@x.test")};
    EXPECT_EQ(sendClientEmail(socket, email, QStringLiteral("me@studio.test"), testsupport::hangSeconds),
              ClientEmailResult::Sent);

    // The pairs are in posting order: testing carries VelboConstants::mailGuard between to_email
    // and subject, and cc shows the only rewrite, where the first ';' became ','.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"to_email", "Zoë <zoe@client.test>"}, {"testing", VelboConstants::mailGuard},
        {"subject", "Ünïcode & <b>"},          {"body", "Line 1\r\nLine 2\n\n  "},
        {"from_email", "me@studio.test"},      {"cc", "a@x.test,b@x.test;c@x.test"},
    };
    EXPECT_EQ(sentForm(service), expected);
    EXPECT_EQ(messages, QStringList{"Email sent ;-)"});
    // A sent mail gives one message shown without the alert picture.
    EXPECT_EQ(alertPictures, QList<bool>{false});
    EXPECT_EQ(socket.closeCount(), 1u) << "the socket is closed after a mail went";
}

TEST_F(ClientEmailRequestTest, OnlyTheFirstSemicolonOfTheCopyListChanges) {
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"one@x.test", "one@x.test"},
        {"a@x.test, b@x.test", "a@x.test, b@x.test"},
        {"a@x.test;b@x.test", "a@x.test,b@x.test"},
        {";;", ",;"},
    };
    for (const auto& [typed, sent] : cases)
        EXPECT_EQ(clientEmailCc(typed), sent) << typed.toStdString();

    FormClient socket;
    // Subject, body, cc and sender are all empty here, so the check below shows all six fields are
    // still posted, with cc as the sixth pair.
    sendClientEmail(socket, {QStringLiteral("to@x.test"), QString(), QString(), QString()}, QString(),
                    testsupport::hangSeconds);
    const auto form = sentForm(service);
    ASSERT_EQ(form.size(), 6u);
    EXPECT_EQ(form[5], std::make_pair(std::string("cc"), std::string())) << "an empty cc is still sent";
}

TEST_F(ClientEmailRequestTest, HeaderFieldWithLineBreakOrNullIsRefusedBeforePosting) {
    const QString breaks[] = {QStringLiteral("\r"), QStringLiteral("\n"), QString(QChar(0))};
    // Field 0 is To, 1 is CC and 2 is Subject; each gets CR, LF or NUL followed by a Bcc header,
    // nine cases in all, and the body is never tried.
    for (int field = 0; field < 3; ++field) {
        for (const QString& bad : breaks) {
            ClientEmail email{QStringLiteral("to@x.test"), QStringLiteral("Hello"), QStringLiteral("Body"),
                              QStringLiteral("cc@x.test")};
            QString& target = field == 0 ? email.toEmail : field == 1 ? email.cc : email.subject;
            target += bad + QStringLiteral("Bcc: all@x.test");
            // Cleared on each pass so the size check sees only this case's refusal, which must
            // name the offending field.
            messages.clear();
            FormClient socket;
            EXPECT_EQ(sendClientEmail(socket, email, QStringLiteral("me@x.test"), testsupport::hangSeconds),
                      ClientEmailResult::Refused);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(field == 0   ? "To"
                                             : field == 1 ? "CC"
                                                          : "Subject"))
                << messages[0].toStdString();
        }
    }
    // After all nine refusals the service has received no request and queued no mail.
    EXPECT_TRUE(service.requestsTo(ClientEmailRequest::path).empty());
    EXPECT_TRUE(clientMails(service).empty());
}

TEST_F(ClientEmailRequestTest, OnlyTheWholeReplyAllGoodCountsAsSent) {
    struct Case {
        QByteArray reply;
        ClientEmailResult result;
        const char* reason = nullptr; ///< said after the failure message
    };
    // Only the exact bytes "all good" count as sent: a trailing newline or space, a leading space
    // or a longer text all fail. An HTML page also adds its reason on a second line.
    const Case cases[] = {
        {"all good", ClientEmailResult::Sent},
        {"all good\n", ClientEmailResult::NotSent},
        {"all good ", ClientEmailResult::NotSent},
        {" all good", ClientEmailResult::NotSent},
        {"not all good", ClientEmailResult::NotSent},
        {"<html>Error</html>", ClientEmailResult::NotSent, "Velbo answered with an error page"},
    };
    for (const Case& c : cases) {
        // Each case gets its own listener that replies OK with the case's body, and
        // VELBO_SERVICE_URL points the request at that listener's port.
        testnet::RawListener listener([&c](const testnet::Connection& connection, const QByteArray&) {
            connection.send(testnet::okReply(c.reply));
        });
        qputenv("VELBO_SERVICE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(listener.port()));
        messages.clear();
        alertPictures.clear();
        FormClient socket;
        EXPECT_EQ(
            sendClientEmail(socket, {QStringLiteral("to@x.test"), {}, {}, {}}, {}, testsupport::hangSeconds),
            c.result)
            << c.reply.toStdString();
        const bool sent = c.result == ClientEmailResult::Sent;
        // The expected failure text is the fixed message, plus a newline and the reason when the
        // case gives one.
        const QString failed = QStringLiteral("We were unable to send the email.  Please try again later") +
                               (c.reason ? QStringLiteral("\n") + QLatin1String(c.reason) : QString());
        EXPECT_EQ(messages, QStringList{sent ? QStringLiteral("Email sent ;-)") : failed});
        EXPECT_EQ(alertPictures, QList<bool>{!sent});
        // The socket is closed only after a success; on any failure its close count stays 0.
        EXPECT_EQ(socket.closeCount(), sent ? 1u : 0u);
    }
}

TEST_F(ClientEmailRequestTest, EmptyReplyIsWaitedOnAndThenReportedAsNotSent) {
    // The Drop fault leaves the mail path with no reply. Passing 1 where other tests pass
    // testsupport::hangSeconds keeps the wait short, and the counter must rise by exactly one
    // wait.
    service.setFault(ClientEmailRequest::path, {LocalService::FaultKind::Drop, 0, 0});
    const quint64 waitsBefore = emptyReplyWaitsStarted();
    FormClient socket;
    EXPECT_EQ(sendClientEmail(socket, {QStringLiteral("to@x.test"), {}, {}, {}}, {}, 1),
              ClientEmailResult::NotSent);
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore + 1);
    EXPECT_EQ(messages, QStringList{"We were unable to send the email.  Please try again later"});
}
} // namespace
