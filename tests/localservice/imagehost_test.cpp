// The image host: spread pictures over HTTPS with the service's own certificate, fetched by a real
// TLS client that trusts that certificate or not.
#include <memory>
#include <string>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include "servicefixture.h"

namespace {
// result is libcurl's outcome, status the HTTP code (left 0 if no response came), and body the
// bytes received.
struct Fetched {
    CURLcode result = CURLE_OK;
    long status = 0;
    std::string body;
};

// libcurl's write callback, which appends each chunk to the string given as WRITEDATA. Returning a
// count other than size * count would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

/// A GET, or a POST of postFields when there are any. caFile "" trusts only the system's
/// certificates; pinnedHost ("localhost:<port>:127.0.0.1") pins a host name to an address.
Fetched fetch(const std::string& url, const QString& caFile = {}, const std::string& postFields = {},
              const std::string& pinnedHost = {}) {
    Fetched fetched;
    // unique_ptr runs curl_easy_cleanup on the handle on every return path.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const QByteArray ca = QFile::encodeName(caFile);
    // The User-Agent header that the image-host test later expects to find in the request log.
    curl_slist* headers = curl_slist_append(nullptr, "User-Agent: VelboDesktopUploader");
    curl_slist* resolve = pinnedHost.empty() ? nullptr : curl_slist_append(nullptr, pinnedHost.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &fetched.body);
    // Bounds a hung transfer, so a silent server fails the call instead of stalling the test.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(testsupport::hangMs));
    // Without a CA file, curl uses its default store, which lacks the service's own certificate;
    // the untrusted-client test relies on this.
    if (!ca.isEmpty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.constData());
    if (resolve)
        curl_easy_setopt(curl.get(), CURLOPT_RESOLVE, resolve);
    if (!postFields.empty())
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, postFields.c_str());
    fetched.result = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &fetched.status);
    // The header lists are freed only after perform returns. curl_slist_free_all accepts a null
    // list, so an unused resolve list is fine here.
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
    return fetched;
}

class ImageHostTest : public ServiceTest {
protected:
    // The picture URL is the HTTPS base plus the spread's picture path, which starts with "/".
    std::string imageUrl(long long spreadId) const {
        return m_service.imageBaseUrl().toStdString() + m_service.spreadPicturePath(spreadId);
    }
    // Trusts exactly the service's own certificate file.
    Fetched trustedFetch(const std::string& url) const { return fetch(url, m_service.certificatePath()); }
    long long firstSmithSpread() const {
        return m_service.spreadsOf(sampleAlbum("Smith Wedding").id).at(0).id;
    }
};

TEST_F(ImageHostTest, TrustedClientGetsTheStoredPicture) {
    const long long spread = firstSmithSpread();
    EXPECT_EQ(m_service.imageBaseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(m_service.imagePort()));
    const Fetched fetched = trustedFetch(imageUrl(spread));
    ASSERT_EQ(fetched.result, CURLE_OK) << curl_easy_strerror(fetched.result);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(QByteArray::fromStdString(fetched.body), m_service.spreadJpeg(spread));
    // The stored picture decodes as a 2048 by 1024 JPEG.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(fetched.body), "JPEG").size(), QSize(2048, 1024));

    // Picture requests are logged by path like script requests, with their scheme, method and
    // headers.
    const auto logged = m_service.requestsTo(m_service.spreadPicturePath(spread));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].scheme, "https");
    EXPECT_EQ(logged[0].method, "GET");
    EXPECT_EQ(logged[0].header("User-Agent"), "VelboDesktopUploader");
}

TEST_F(ImageHostTest, CertificateNamesLocalhostToo) {
    const std::string path = m_service.spreadPicturePath(firstSmithSpread());
    const std::string port = std::to_string(m_service.imagePort());
    const Fetched fetched = fetch("https://localhost:" + port + path, m_service.certificatePath(), {},
                                  "localhost:" + port + ":127.0.0.1");
    EXPECT_EQ(fetched.result, CURLE_OK) << curl_easy_strerror(fetched.result);
    EXPECT_EQ(fetched.status, 200);
}

TEST_F(ImageHostTest, ClientThatDoesNotTrustTheCertificateFails) {
    const Fetched untrusted = fetch(imageUrl(firstSmithSpread()));
    EXPECT_EQ(untrusted.result, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(untrusted.result);
    EXPECT_TRUE(untrusted.body.empty());

    // Another data folder's certificate is no better.
    QTemporaryDir otherDir;
    // A second service with its own data folder makes its own certificate pair; start(0) picks a
    // free port and returns it.
    LocalService other(otherDir.path());
    ASSERT_GT(other.start(0), 0);
    const Fetched wrongCa = fetch(imageUrl(firstSmithSpread()), other.certificatePath());
    EXPECT_EQ(wrongCa.result, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(wrongCa.result);
}

TEST_F(ImageHostTest, SpreadsShowDifferentPictures) {
    const auto spreads = m_service.spreadsOf(sampleAlbum("Smith Wedding").id);
    const Fetched first = trustedFetch(imageUrl(spreads.at(0).id));
    const Fetched second = trustedFetch(imageUrl(spreads.at(1).id));
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    // Two spreads must not be served the same bytes.
    EXPECT_NE(first.body, second.body);
}

TEST_F(ImageHostTest, PathsThatNameNoPictureOfThatOwnerAreNotFound) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto jones = sampleAlbum("Jones Engagement");
    const long long spread = m_service.spreadsOf(smith.id).at(0).id;
    // Picture paths take the form /datalocked/<admin>/<album>/<spread>.jpg. Each case breaks one
    // part of that shape or names a picture that is not the owner's.
    const std::string base = m_service.imageBaseUrl().toStdString() + "/datalocked/";
    const std::string smithId = std::to_string(smith.id);
    const std::string spreadId = std::to_string(spread);
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"other admin", base + "18/" + smithId + "/" + spreadId + ".jpg"},
        {"other album of the admin", base + "17/" + std::to_string(jones.id) + "/" + spreadId + ".jpg"},
        {"unknown spread", base + "17/" + smithId + "/99999.jpg"},
        {"no extension", base + "17/" + smithId + "/" + spreadId},
        {"extra folder", base + "17/" + smithId + "/x/" + spreadId + ".jpg"},
        {"letters", base + "17/" + smithId + "/abc.jpg"},
        {"the folder", base},
        {"outside", base + "../velbo.sqlite"},
    };
    for (const auto& c : cases) {
        const Fetched fetched = trustedFetch(c.url);
        // TLS succeeds in every case; only the HTTP status says not found.
        EXPECT_EQ(fetched.result, CURLE_OK) << c.name;
        EXPECT_EQ(fetched.status, 404) << c.name;
    }
    // A picture is fetched, not posted.
    EXPECT_EQ(fetch(imageUrl(spread), m_service.certificatePath(), "a=1").status, 404);
}

TEST_F(ImageHostTest, FaultsReachThePicturesByPathOrByFolder) {
    const auto spreads = m_service.spreadsOf(sampleAlbum("Smith Wedding").id);
    const std::string path = m_service.spreadPicturePath(spreads.at(0).id);

    // A fault set on one picture's exact path affects only that picture.
    m_service.setFault(path, {LocalService::FaultKind::ServerError, 0});
    EXPECT_EQ(trustedFetch(imageUrl(spreads.at(0).id)).status, 500);
    EXPECT_EQ(trustedFetch(imageUrl(spreads.at(1).id)).status, 200);

    m_service.clearFaults();
    // A fault set on the "/datalocked/" folder reaches every picture under it.
    m_service.setFault("/datalocked/", {LocalService::FaultKind::Drop, 0});
    for (const auto& s : {spreads.at(0), spreads.at(1)}) {
        const Fetched dropped = trustedFetch(imageUrl(s.id));
        EXPECT_NE(dropped.result, CURLE_OK);
        EXPECT_TRUE(dropped.body.empty());
    }
    // The exact path's own fault wins over the folder's, and scripts are not in the folder.
    m_service.setFault(path, {LocalService::FaultKind::Delay, 10});
    EXPECT_EQ(trustedFetch(imageUrl(spreads.at(0).id)).status, 200);
    // The spreads script still answers normally while the folder fault is set.
    EXPECT_EQ(postForm(spreadsPath, {{"albumid", "x"}}), "No spreads found");
}

TEST_F(ImageHostTest, ScriptsAnswerOverHttpsToo) {
    const auto smith = sampleAlbum("Smith Wedding");
    // The HTTPS port also runs the scripts. Here the approval script answers with the status, the
    // client email and both markers.
    const Fetched fetched = fetch(m_service.imageBaseUrl().toStdString() + approvalPath,
                                  m_service.certificatePath(), "albumid=" + std::to_string(smith.id));
    ASSERT_EQ(fetched.result, CURLE_OK);
    EXPECT_EQ(fetched.body, "not approved<<endapproval>>emma.smith@velbo.test<<endlogin>>");
    // And the pictures over plain HTTP, for a client configured without TLS.
    const long long spread = m_service.spreadsOf(smith.id).at(0).id;
    // baseUrl is the plain-HTTP address, which serves the same picture bytes.
    const Fetched plain = fetch(m_service.baseUrl().toStdString() + m_service.spreadPicturePath(spread));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(QByteArray::fromStdString(plain.body), m_service.spreadJpeg(spread));
}

// Returns an empty array when the file cannot be opened, so a missing certificate fails the
// comparisons.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ImageHostCertificate, MadeOnceAndKeptAcrossStarts) {
    QTemporaryDir dir;
    QByteArray certificate;
    {
        LocalService first(dir.path());
        ASSERT_GT(first.start(0), 0);
        certificate = readAll(first.certificatePath());
        ASSERT_TRUE(certificate.startsWith("-----BEGIN CERTIFICATE-----"));
        // The private key must not be readable by group or others.
        EXPECT_EQ(QFile::permissions(dir.filePath("key.pem")) & (QFile::ReadOther | QFile::ReadGroup), 0);
    }
    {
        LocalService again(dir.path());
        ASSERT_GT(again.start(0), 0);
        // A second start on the same folder reuses the stored certificate rather than making a new
        // one.
        EXPECT_EQ(readAll(again.certificatePath()), certificate);
    }
    // A lost key makes a new pair, which the image host then serves.
    ASSERT_TRUE(QFile::remove(dir.filePath("key.pem")));
    LocalService renewed(dir.path());
    ASSERT_GT(renewed.start(0), 0);
    // With key.pem gone, a new certificate is made; the fetch below proves the host serves the new
    // pair.
    EXPECT_NE(readAll(renewed.certificatePath()), certificate);
    const auto album = renewed.albumsOf(LocalService::sampleEmail).at(0);
    const long long spread = renewed.spreadsOf(album.id).at(0).id;
    const Fetched fetched = fetch(renewed.imageBaseUrl().toStdString() + renewed.spreadPicturePath(spread),
                                  renewed.certificatePath());
    EXPECT_EQ(fetched.result, CURLE_OK) << curl_easy_strerror(fetched.result);
}

// With a fixed port, the image host takes the next port up, and stop() clears both.
TEST(ImageHostCertificate, FixedPortPutsTheImageHostOnTheNextPort) {
    QTemporaryDir dir;
    // Another program may hold the next port; a few tries find a free pair.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int port = 0;
        {
            // A probe service in its own folder finds a free port through start(0), then releases
            // it when it goes out of scope.
            LocalService probe(dir.filePath("probe"));
            port = probe.start(0);
            ASSERT_GT(port, 0);
        }
        // Port 65535 has no next port, so that try is skipped.
        if (port >= 65535)
            continue;
        LocalService service(dir.filePath("data"));
        // Anything other than the requested port counts as a failed try, for example when another
        // program took the port meanwhile.
        if (service.start(port) != port)
            continue;
        EXPECT_EQ(service.imagePort(), port + 1);
        EXPECT_EQ(service.imageBaseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(port + 1));
        service.stop();
        // After stop() the image host reports port -1 and an empty base URL.
        EXPECT_EQ(service.imagePort(), -1);
        EXPECT_TRUE(service.imageBaseUrl().isEmpty());
        return;
    }
    // Reached only after five failed tries.
    GTEST_SKIP() << "no free pair of ports found";
}
} // namespace
