// The approval read's own HTTPS host: trusted through the configured certificate, refused without it.
#include <QStringList>

#include <gtest/gtest.h>

#include "approval.h"
#include "endpoints.h"
#include "httpcoresocket.h"
#include "test_albums_fixture.h"
#include "testsupport.h"

namespace {
// Keeps the socket and replies as fixture members so each test can read lastOutcome after read
// returns.
class SecureApprovalRead : public AlbumServiceTest {
protected:
    /// Posts the read for albumId and waits for its one Done.
    void read(long long albumId) {
        // The connection is made on every call, so read is meant to run once per test; a second
        // call would record each Done twice.
        QObject::connect(&socket, &HTTPCoreSocket::Done, [this](const QString& reply) { replies << reply; });
        socket.SetFormData(approvalReadForm(albumId));
        socket.post(approvalReadUrl(), testsupport::hangSeconds);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !replies.isEmpty(); }));
    }

    HTTPCoreSocket socket;
    QStringList replies;
};

TEST_F(SecureApprovalRead, GoesToTheSecureHostOverHttps) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Pending", 1);
    // The read URL is built on the service's secure base, and the service records the scheme of
    // each request it receives.
    EXPECT_EQ(approvalReadUrl(), service.secureBaseUrl() + QLatin1String(Endpoints::approval));
    read(albumId);
    EXPECT_EQ(socket.lastOutcome(), HTTPCoreSocket::Outcome::Reply);
    EXPECT_TRUE(replies[0].startsWith(QStringLiteral("not approved<<endapproval>>")));
    const auto requests = service.requestsTo(Endpoints::approval);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scheme, "https");
}

TEST_F(SecureApprovalRead, UntrustedCertificateIsATransportFailure) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Pending", 1);
    // With this environment variable unset, the test expects the connection to fail before any
    // request crosses, so the service logs nothing and the reply holds only a failure text.
    qunsetenv("VELBO_CA_FILE");
    read(albumId);
    EXPECT_EQ(socket.lastOutcome(), HTTPCoreSocket::Outcome::Failure);
    EXPECT_FALSE(replies[0].contains(QStringLiteral("<<endapproval>>")));
    EXPECT_TRUE(service.requestsTo(Endpoints::approval).empty())
        << "nothing crossed the unverified connection";
}
} // namespace
