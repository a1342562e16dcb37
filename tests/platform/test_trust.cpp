// Which certificates an HTTPS request trusts: the system's plus the current VELBO_CA_FILE, however
// often that changes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "certificate.h"
#include "downloadclient.h"
#include "localservice.h"

namespace {
class HttpsTrust : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("VELBO_CA_FILE"); }

    static void trust(const QString& certificateFile) { qputenv("VELBO_CA_FILE", certificateFile.toUtf8()); }

    /// The reply's status, or 0 with the error when the connection was not made.
    static std::pair<int, QString> fetch(const LocalService& service) {
        DownloadClient client;
        client.setUrl(service.imageBaseUrl() + QStringLiteral("/"));
        client.perform();
        return {client.httpStatus(), client.errorText()};
    }

    static void expectTrusted(const LocalService& service) {
        const auto [status, error] = fetch(service);
        EXPECT_GT(status, 0) << error.toStdString();
    }

    static void expectRefused(const LocalService& service) {
        const auto [status, error] = fetch(service);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(error.contains(QStringLiteral("certificate"))) << error.toStdString();
    }
};

TEST_F(HttpsTrust, EachServiceInTurnIsTrustedThroughItsOwnCertificate) {
    QTemporaryDir firstFolder;
    QTemporaryDir secondFolder;
    LocalService first(firstFolder.path());
    ASSERT_GT(first.start(0), 0);
    trust(first.certificatePath());
    expectTrusted(first);
    first.stop();

    LocalService second(secondFolder.path());
    ASSERT_GT(second.start(0), 0);
    trust(second.certificatePath());
    expectTrusted(second);
    // The first service's certificate does not vouch for the second.
    trust(first.certificatePath());
    expectRefused(second);
    qunsetenv("VELBO_CA_FILE");
    expectRefused(second);
}

TEST_F(HttpsTrust, ACertificateReplacedAtTheSamePathIsTrustedInstead) {
    QTemporaryDir folder;
    const QString certificate =
        QDir(folder.path()).filePath(QString::fromUtf8(Certificate::certificateFileName));
    trust(certificate);
    {
        LocalService first(folder.path());
        ASSERT_GT(first.start(0), 0);
        expectTrusted(first);
    }
    ASSERT_TRUE(QFile::remove(certificate));
    LocalService second(folder.path());
    ASSERT_GT(second.start(0), 0);
    expectTrusted(second);
}

TEST_F(HttpsTrust, TrustWithdrawnFromAServiceAlreadyReachedIsHonoured) {
    // A kept connection or a resumed TLS session to the same service must not skip the check.
    QTemporaryDir folder;
    QTemporaryDir otherFolder;
    ASSERT_TRUE(Certificate::ensure(otherFolder.path()));
    LocalService service(folder.path());
    ASSERT_GT(service.start(0), 0);
    trust(service.certificatePath());
    expectTrusted(service);
    expectTrusted(service);
    trust(QDir(otherFolder.path()).filePath(QString::fromUtf8(Certificate::certificateFileName)));
    expectRefused(service);
}
} // namespace
